/*
 * Scans design files line by line with prefix tests and attribute patterns instead of an XML
 * parser. ScanXmlLibraryFile reads the top level and hands each section to its own scanner. All
 * scanners share one cScanLines, so the file position is common state: a scanner starts with its
 * start tag as the current line and returns with its end tag as the current line, or at the end of
 * the file. ReadFileDescription uses the same line reader but stops at the first description it
 * finds.
 */
#include "model/scanfile.h"

#include "application/version.h"
#include "files.h"
#include "legacy/legacyconv.h"
#include "library/lbrtoc.h"
#include "model/parsexml.h"
#include "texttools.h"

#include <QRegularExpression>

#include <cctype>

const char* SkipWhitespace(const char* text)
{
  while (*text && std::isspace(static_cast<unsigned char>(*text)))
    ++text;
  return text;
}

bool cScanLines::Next()
{
  // One byte of the buffer goes to the terminating zero, hence pieces of up to 999 bytes.
  char buffer[1000];
  if (!std::fgets(buffer, sizeof buffer, file))
    return false;
  // The line break at the end stays in the line, which is why IsSelfClosing trims before it looks
  // for "/>". A blank line becomes empty, because its line break counts as leading white space.
  line = QByteArray(SkipWhitespace(buffer));
  return true;
}

QString cScanLines::ReadDescriptionText()
{
  static const QString endTag = QStringLiteral("</description>");
  // "<description" has 12 characters, so the search for the end of the start tag begins right
  // behind the name and also passes over attributes.
  const int close = line.indexOf('>', 12);
  QString text = close < 0 ? QString() : QString::fromUtf8(line.mid(close + 1));
  // Further lines arrive without their indentation. The line that holds the end tag becomes the
  // current line, and callers go on behind it. If the file ends first, the text gathered so far is
  // returned.
  while (!text.contains(endTag) && Next())
    text += QString::fromUtf8(line);
  const int end = text.indexOf(endTag);
  if (end >= 0)
    text.truncate(end);
  return XmlUnescapeText(text);
}

bool IsXmlDesignFile(const QString& path)
{
  std::FILE* file = OpenStream(path, "rt");
  if (!file)
    return false;
  // An empty file gives EOF here, which is not '<'. White space before the first tag also makes
  // the answer false.
  const int first = std::fgetc(file);
  std::fclose(file);
  return first == '<';
}

namespace ScanFile {

bool HasExtension(const QString& path, const char* extension)
{
  return GetFileExtension(path).compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

// The first description before the line that ends the search.
QString FindDescription(std::FILE* file, const char* stopPrefix)
{
  cScanLines lines(file);
  while (lines.Next()) {
    // The stop tag opens the part of the file whose items have descriptions of their own; without
    // this test, a file with no description would show that of its first item.
    if (lines.StartsWith(stopPrefix))
      break;
    if (lines.StartsWith("<description"))
      return lines.ReadDescriptionText();
  }
  return QString();
}

// The attributes the library scan takes from a line; each value is the first match.
class cAttributes {
public:
  cAttributes()
      : version(Pattern("version")),
        name(Pattern("name")),
        type(Pattern("type")),
        urn(Pattern("urn")),
        locallyModified(Pattern("locally_modified")),
        value(Pattern("value")),
        package(Pattern("package")),
        package3dUrn(Pattern("package3d_urn"))
  {
  }

  // Writes the result only on a match, so a caller's default survives a missing attribute. An
  // attribute that is present but empty still counts as found.
  static bool Get(const QRegularExpression& pattern, const QByteArray& line, QString* result = nullptr)
  {
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(line));
    if (!match.hasMatch())
      return false;
    if (result)
      *result = DecodeHtmlEntities(match.captured(1));
    return true;
  }

  const QRegularExpression version, name, type, urn, locallyModified, value, package, package3dUrn;

private:
  static QRegularExpression Pattern(const char* attribute)
  {
    // The word boundary keeps short names from matching inside longer ones: the pattern for urn
    // does not match in package3d_urn="...", since the underscore before it is a word character.
    return QRegularExpression(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(QLatin1String(attribute)));
  }
};

// The start line of a listed item: its tag, its name, its URN and whether it was
// changed locally. False for other lines and items without a name.
struct cItemStart {
  QString name;
  QString urn;
  bool locallyModified = false;

  bool Read(const cScanLines& lines, const cAttributes& a, const char* tag)
  {
    if (!lines.StartsWith(tag) || !cAttributes::Get(a.name, lines.Line(), &name))
      return false;
    urn.clear();
    cAttributes::Get(a.urn, lines.Line(), &urn);
    // The presence of the attribute decides; its value is not looked at.
    locallyModified = cAttributes::Get(a.locallyModified, lines.Line());
    return true;
  }
};

void ScanPackages(cScanLines& lines, const cAttributes& a, cLbrTocLibrary& library)
{
  while (lines.Next() && !lines.StartsWith("</packages>")) {
    cItemStart item;
    if (!item.Read(lines, a, "<package"))
      continue;
    QString description;
    bool pads = false;
    bool smds = false;
    if (!lines.IsSelfClosing()) {
      // Reads up to the end tag of the package, so that the description and pads inside it are
      // credited to this package and not seen by the outer loop.
      while (lines.Next() && !lines.StartsWith("</package>")) {
        // Once a flag is set, its prefix test is skipped; one pad or SMD is enough to know that
        // the package has some.
        if (!pads && lines.StartsWith("<pad"))
          pads = true;
        else if (!smds && lines.StartsWith("<smd"))
          smds = true;
        else if (lines.StartsWith("<description"))
          description = lines.ReadDescriptionText();
      }
    }
    library.AddPackage(item.name, description, item.urn, item.locallyModified, pads, smds);
  }
}

void ScanSymbols(cScanLines& lines, const cAttributes& a, cLbrTocLibrary& library)
{
  while (lines.Next() && !lines.StartsWith("</symbols>")) {
    cItemStart item;
    if (!item.Read(lines, a, "<symbol"))
      continue;
    QString description;
    if (!lines.IsSelfClosing())
      while (lines.Next() && !lines.StartsWith("</symbol>"))
        if (lines.StartsWith("<description"))
          description = lines.ReadDescriptionText();
    library.AddSymbol(item.name, description, item.urn, item.locallyModified);
  }
}

void ScanPackages3d(cScanLines& lines, const cAttributes& a, cLbrTocLibrary& library)
{
  while (lines.Next() && !lines.StartsWith("</packages3d>")) {
    QString urn;
    // A 3D package is identified by its URN here: one without a URN is skipped, while a missing
    // name or type just stays empty.
    if (!lines.StartsWith("<package3d") || !cAttributes::Get(a.urn, lines.Line(), &urn))
      continue;
    QString name;
    QString type;
    cAttributes::Get(a.name, lines.Line(), &name);
    cAttributes::Get(a.type, lines.Line(), &type);
    const bool modified = cAttributes::Get(a.locallyModified, lines.Line());
    QString description;
    QStringList packages;
    bool listed = false;
    if (!lines.IsSelfClosing()) {
      while (lines.Next() && !lines.StartsWith("</package3d>")) {
        if (lines.StartsWith("<description")) {
          description = lines.ReadDescriptionText();
        } else if (lines.StartsWith("<packageinstances>")) {
          // Set by the list's start tag, not by its entries, so that an empty list can be told
          // from a missing one.
          listed = true;
          while (lines.Next() && !lines.StartsWith("</packageinstances>")) {
            if (!lines.StartsWith("<packageinstance"))
              continue;
            QString package;
            cAttributes::Get(a.name, lines.Line(), &package);
            packages << package;
          }
        }
      }
    }
    library.AddPackage3d(name, description, urn, type, modified, packages)->hasPackageInstances = listed;
  }
}

// Adds one entry per technology of the device. The URNs passed along are those read so far, so
// this relies on the 3D instances standing before the technologies in the file.
void ScanDevice(cScanLines& lines, const cAttributes& a, tTocDeviceSet& set, const QString& name)
{
  QString package;
  cAttributes::Get(a.package, lines.Line(), &package);
  QStringList urns;
  bool added = false;
  if (!lines.IsSelfClosing()) {
    while (lines.Next() && !lines.StartsWith("</device>")) {
      QString technology;
      if (lines.StartsWith("<package3dinstances>")) {
        while (lines.Next() && !lines.StartsWith("</package3dinstances>")) {
          QString urn;
          if (lines.StartsWith("<package3dinstance") && cAttributes::Get(a.package3dUrn, lines.Line(), &urn))
            urns << urn;
        }
      } else if (ListTechnologies() && lines.StartsWith("<technology") &&
                 cAttributes::Get(a.name, lines.Line(), &technology)) {
        // The prefix "<technology" needs the name test beside it: it can only match a technology's
        // own tag, and a line without a name is passed over.
        tTocDevice* device = set.AddDevice(name, package, technology, urns);
        added = true;
        // A self-closing technology has no end tag; looking for one would swallow the technologies
        // after it.
        if (lines.IsSelfClosing())
          continue;
        while (lines.Next() && !lines.StartsWith("</technology>")) {
          QString attribute;
          if (!lines.StartsWith("<attribute") || !cAttributes::Get(a.name, lines.Line(), &attribute))
            continue;
          QString value = QStringLiteral("");
          cAttributes::Get(a.value, lines.Line(), &value);
          device->attributes.insert(attribute, value);
        }
      }
    }
  }
  // A device for which no technology was listed, or whose technologies are not wanted, still gets
  // one entry, with a null technology.
  if (!added)
    set.AddDevice(name, package, QString(), urns);
}

void ScanDeviceSets(cScanLines& lines, const cAttributes& a, cLbrTocLibrary& library)
{
  while (lines.Next() && !lines.StartsWith("</devicesets>")) {
    cItemStart item;
    if (!item.Read(lines, a, "<deviceset"))
      continue;
    if (lines.IsSelfClosing())
      continue;
    QString description;
    while (lines.Next() && !lines.StartsWith("</deviceset>")) {
      if (lines.StartsWith("<description")) {
        description = lines.ReadDescriptionText();
      } else if (lines.StartsWith("<devices>")) {
        // The set is created when its devices begin, with the description read up to then, so the
        // description must come first. A set without a "<devices>" line is not added.
        tTocDeviceSet* set = library.AddDeviceSet(item.name, description, item.urn, item.locallyModified);
        while (lines.Next() && !lines.StartsWith("</devices>")) {
          QString device;
          if (lines.StartsWith("<device") && cAttributes::Get(a.name, lines.Line(), &device))
            ScanDevice(lines, a, *set, device);
        }
      }
    }
  }
}

}  // namespace ScanFile

QString ReadFileDescription(const QString& path)
{
  const bool board = ScanFile::HasExtension(path, ".brd") || ScanFile::HasExtension(path, ".sch");
  const bool library = ScanFile::HasExtension(path, ".lbr");
  if (!board && !library)
    return QString();
  // Files in the older format are asked for a description only when they are libraries; boards and
  // schematics in that format give an empty one.
  if (!IsXmlDesignFile(path))
    return library ? DecodeHtmlEntities(GetLegacyDrawingDescription(path)) : QString();
  std::FILE* file = OpenStream(path, "rt");
  if (!file)
    return QString();
  const QString description = ScanFile::FindDescription(file, board ? "<libraries" : "<packages");
  std::fclose(file);
  return DecodeHtmlEntities(description);
}

bool ScanLibraryFile(const QString& path, cLbrTocLibrary& library)
{
  if (!ScanFile::HasExtension(path, ".lbr"))
    return false;
  if (IsXmlDesignFile(path))
    return ScanXmlLibraryFile(path, library);
  return ReadLegacyLibraryContents(path, library);
}

bool ScanXmlLibraryFile(const QString& path, cLbrTocLibrary& library)
{
  std::FILE* file = OpenStream(path, "rt");
  if (!file)
    return false;
  const ScanFile::cAttributes attributes;
  cScanLines lines(file);
  int packedVersion = 0;
  // Descriptions inside a section are consumed by that section's scanner, so the description
  // branch below sees only those outside the sections.
  while (lines.Next()) {
    if (lines.StartsWith("<kelvo")) {
      QString text;
      if (ScanFile::cAttributes::Get(attributes.version, lines.Line(), &text)) {
        const VersionNumber version = ParseVersion(text);
        // Packs major and minor into one number for the comparison at the end: 8.6 gives 2054, 8.7
        // gives 2055 and 9.0 gives 2304.
        packedVersion = version.major * 256 + version.minor;
      }
    } else if (lines.StartsWith("<description")) {
      library.description = lines.ReadDescriptionText();
    } else if (lines.StartsWith("<packages>")) {
      ScanFile::ScanPackages(lines, attributes, library);
    } else if (lines.StartsWith("<symbols>")) {
      ScanFile::ScanSymbols(lines, attributes, library);
    } else if (lines.StartsWith("<packages3d>")) {
      ScanFile::ScanPackages3d(lines, attributes, library);
    } else if (lines.StartsWith("<devicesets>")) {
      ScanFile::ScanDeviceSets(lines, attributes, library);
    }
  }
  std::fclose(file);
  // Runs after the loop, when all sections are in the library. Versions below 2055 (8.7) take this
  // step, and so does a file without a version, whose number stays 0.
  if (packedVersion < 8 * 256 + 7)
    library.LinkOldPackages3d();
  return true;
}
