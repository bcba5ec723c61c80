#include "model/drawfile.h"

#include "application/version.h"
#include "backup.h"
#include "checks/designrules.h"
#include "model/o_board.h"
#include "model/o_device.h"
#include "model/o_elemen.h"
#include "model/namecheck.h"
#include "cstools.h"
#include "directories.h"
#include "files.h"
#include "filelocation.h"
#include "kelvoassert.h"
#include "legacy/legacyconv.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "model/o_multip.h"
#include "model/parsexml.h"
#include "model/strictutf8.h"
#include "model/xmlquickscan.h"
#include "texttools.h"
#include "UI/textwindow.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

const char* const OldDesignFileVersion = "7.7.0";

namespace DrawFile {

QMap<QString, cDrawingElementReader>& Readers()
{
  static QMap<QString, cDrawingElementReader> readers;
  return readers;
}

cDrawingPostLoadUpdate& SchematicPostLoadUpdate()
{
  static cDrawingPostLoadUpdate update;
  return update;
}

// Hands the element to its registered reader. A model that is not there yet must not
// lose its part of the file silently: reading such a file and saving it again would
// drop it, so the file is refused instead.
void ReadRegisteredElement(cXmlReadContext& reader, oDrawing* drawing, const cFileLocation& location)
{
  const QString tag = reader.name().toString();
  const cDrawingElementReader elementReader = Readers().value(tag);
  if (!elementReader) {
    reader.RaiseXmlError(TR("can't read <%1> elements with this version").arg(tag));
    return;
  }
  elementReader(reader, drawing, location);
}

int PackedVersion(int major, int minor)
{
  return major * 256 + minor;
}

// Replaces the reserved characters in the names of the objects one after the other,
// with a header line before the first one renamed.
void FixReservedNames(cXmlReadContext& reader, const std::vector<oAny*>& objects, const QString& characters,
                      const QString& kind)
{
  const QRegularExpression reserved(QStringLiteral("[%1]").arg(QRegularExpression::escape(characters)));
  // A fixed name must not be one that another object of the kind has, or the file the
  // drawing writes defines it twice and no longer opens.
  QSet<QString> taken;
  for (const oAny* object : objects)
    if (!object->GetName().contains(reserved))
      taken.insert(object->GetName());
  // Nets of one name on several sheets are one net, and keep being one.
  QHash<QString, QString> fixed;
  bool first = true;
  for (oAny* object : objects) {
    const QString oldName = object->GetName();
    if (!oldName.contains(reserved))
      continue;
    if (const auto known = fixed.constFind(oldName); known != fixed.constEnd()) {
      object->SetName(*known);
      continue;
    }
    if (first) {
      reader.AddXmlWarning(
        TR("Following %2 contained reserved characters that have been replaced by '%1':\n").arg(QLatin1Char('_')).arg(kind),
        false);
      first = false;
    }
    QString newName = oldName;
    newName.replace(reserved, QStringLiteral("_"));
    while (taken.contains(newName))
      newName = MakeUniqueNameSuffix(newName);
    taken.insert(newName);
    fixed.insert(oldName, newName);
    reader.AddXmlWarning(QStringLiteral(" '%1' -> '%2'").arg(oldName, newName), false);
    object->SetName(newName);
  }
}

// The direct children of an object that have the given class, in list order.
std::vector<oAny*> ChildrenOfClass(oAny* parent, const std::function<bool(oAny*)>& isOfClass)
{
  std::vector<oAny*> result;
  const cObjectListList lists = parent->GetChildLists();
  for (cObjectList* list : lists)
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (isOfClass(child))
        result.push_back(child);
  return result;
}

// Files written before version 7 allowed characters in names that now separate
// hierarchical names and references.
void FixOldNames(cXmlReadContext& reader, oDrawing* drawing)
{
  oAny* root = drawing->GetRootObject();
  if (!root)
    return;
  const QString partChars = QStringLiteral(":&");
  const QString netChars = QStringLiteral(":");
  if (root->ToSchematic()) {
    FixReservedNames(reader, ChildrenOfClass(root, [](oAny* o) { return o->ToPart() != nullptr; }), partChars,
                     TR("part names"));
    std::vector<oAny*> nets;
    for (oAny* sheet : ChildrenOfClass(root, [](oAny* o) { return o->ToSheet() != nullptr; }))
      for (oAny* net : ChildrenOfClass(sheet, [](oAny* o) { return o->ToNet() != nullptr; }))
        nets.push_back(net);
    FixReservedNames(reader, nets, netChars, TR("net names"));
  } else if (root->ToBoard()) {
    FixReservedNames(reader, ChildrenOfClass(root, [](oAny* o) { return o->ToElement() != nullptr; }), partChars,
                     TR("element names"));
    FixReservedNames(reader, ChildrenOfClass(root, [](oAny* o) { return o->ToSignal() != nullptr; }), netChars,
                     TR("signal names"));
  }
}

// The kinds of objects whose names the file reader takes with control characters, each
// with the word of the load report. The contacts of a package are one kind, pads and
// SMDs alike, since they share the package's names.
struct cNamedKind {
  bool (*is)(oAny* object);
  const char* words;
};

const cNamedKind NamedKinds[] = {
  {[](oAny* o) { return o->ToElement() != nullptr; }, "element names"},
  {[](oAny* o) { return o->ToSignal() != nullptr; }, "signal names"},
  {[](oAny* o) { return o->ToPart() != nullptr; }, "part names"},
  {[](oAny* o) { return o->ToNet() != nullptr; }, "net names"},
  {[](oAny* o) { return o->ToBus() != nullptr; }, "bus names"},
  {[](oAny* o) { return o->ToModule() != nullptr; }, "module names"},
  {[](oAny* o) { return o->ToModInst() != nullptr; }, "module instance names"},
  {[](oAny* o) { return o->ToPort() != nullptr; }, "port names"},
  {[](oAny* o) { return o->ToPackage() != nullptr; }, "package names"},
  {[](oAny* o) { return o->ToPackage3d() != nullptr; }, "3D package names"},
  {[](oAny* o) { return o->ToContact() != nullptr; }, "pad names"},
  {[](oAny* o) { return o->ToSymbol() != nullptr; }, "symbol names"},
  {[](oAny* o) { return o->ToPin() != nullptr; }, "pin names"},
  {[](oAny* o) { return o->ToDeviceSet() != nullptr; }, "device set names"},
  {[](oAny* o) { return o->ToDevice() != nullptr; }, "device names"},
  {[](oAny* o) { return o->ToGate() != nullptr; }, "gate names"},
};

constexpr int NamedKindCount = int(sizeof(NamedKinds) / sizeof(NamedKinds[0]));

int NamedKindOf(oAny* object)
{
  for (int kind = 0; kind < NamedKindCount; ++kind)
    if (NamedKinds[kind].is(object))
      return kind;
  return -1;
}

// Only the objects that hold named ones are entered: the wires, vias and texts of a large
// board are looked at once, as children, and their own children not at all.
bool HoldsNamedObjects(oAny* object)
{
  return object->ToBoard() || object->ToSchematicBase() || object->ToSheet() || object->ToLibrary() ||
         object->ToPackage() || object->ToSymbol() || object->ToDeviceSet();
}

void CollectNamedObjects(oAny* object, QSet<oAny*>& seen, std::vector<oAny*> (&byKind)[NamedKindCount])
{
  std::vector<oAny*> children;
  const auto take = [&children](oAny* child) { children.push_back(child); };
  for (cObjectList* list : object->GetChildLists())
    ForEachObject(*list, take);
  // The lists the generic walkers are not shown.
  if (const oDeviceSet* set = object->ToDeviceSet())
    ForEachObject(set->GetDevices(), take);
  if (const oBoard* board = object->ToBoard())
    ForEachObject(board->GetLibraries(), take);
  for (oAny* child : children) {
    if (seen.contains(child))
      continue;
    seen.insert(child);
    const int kind = NamedKindOf(child);
    if (kind >= 0)
      byKind[kind].push_back(child);
    // An element places a copy of its package, whose contacts the contact references
    // of the signals point at: they are named as the library's are.
    if (oElement* element = child->ToElement()) {
      if (oPackage* placed = element->GetPlacedPackage())
        CollectNamedObjects(placed, seen, byKind);
    } else if (HoldsNamedObjects(child)) {
      CollectNamedObjects(child, seen, byKind);
    }
  }
}

// Names that hold a line break, a tab or another control character split the lines of
// every script, list and netlist they go into, and no command can name such an object:
// each control character becomes "_", and a name that another object of the kind has
// gets a counter. The same name gets the same new one everywhere in the drawing (a net
// of several sheets, a pad of several copies of a package), and references, which point
// at their objects, follow.
void FixControlCharacterNames(cXmlReadContext& reader, oDrawing* drawing)
{
  oAny* root = drawing->GetRootObject();
  // Every name comes from an attribute value: a file none of whose values held a control
  // character needs no walk of its objects, which on a large board costs a quarter of
  // the load.
  if (!root || !reader.MayHaveReadControlCharacters())
    return;
  QSet<oAny*> seen;
  std::vector<oAny*> byKind[NamedKindCount];
  if (const int kind = NamedKindOf(root); kind >= 0)
    byKind[kind].push_back(root);
  CollectNamedObjects(root, seen, byKind);
  for (int kind = 0; kind < NamedKindCount; ++kind) {
    const std::vector<oAny*>& objects = byKind[kind];
    if (std::none_of(objects.begin(), objects.end(), [](oAny* o) { return HasControlCharacter(o->GetName()); }))
      continue;
    QSet<QString> taken;
    for (const oAny* object : objects)
      if (!HasControlCharacter(object->GetName()))
        taken.insert(object->GetName());
    QHash<QString, QString> fixed;
    // One warning for the kind: the report lists a text once however often it comes,
    // and a line of one kind may read as a line of another.
    QStringList lines(TR("Following %2 contained control characters that have been replaced by '%1':\n")
                        .arg(QLatin1Char('_'))
                        .arg(Translate(KELVO_SOURCE_FILE, NamedKinds[kind].words, nullptr)));
    for (oAny* object : objects) {
      const QString oldName = object->GetName();
      if (!HasControlCharacter(oldName))
        continue;
      if (const auto known = fixed.constFind(oldName); known != fixed.constEnd()) {
        object->SetName(*known);
        continue;
      }
      QString newName = ReplaceControlCharacters(oldName, QLatin1Char('_'));
      while (taken.contains(newName))
        newName = MakeUniqueNameSuffix(newName);
      taken.insert(newName);
      fixed.insert(oldName, newName);
      lines << QStringLiteral(" '%1' -> '%2'").arg(ShowControlCharacters(oldName), newName);
      object->SetName(newName);
    }
    reader.AddXmlWarning(lines.join(QLatin1Char('\n')), false);
  }
}

bool IsNewerThanThisVersion(const cXmlFileVersion& version)
{
  const int file = (version.major << 16) | (version.minor << 8) | version.patch;
  const int own = (DesignFileMajor << 16) | (DesignFileMinor << 8) | DesignFilePatch;
  return file > own;
}

void PrintReport(const QString& report)
{
  const QByteArray bytes = report.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// With a control panel the report opens in a read-only text window of that name. On a
// platform without a display nobody sees that window, so the report also goes where
// the messages of such a run go; otherwise a failed load would pass unexplained.
void ShowReport(const QString& windowName, const QString& report)
{
  if (!HasControlPanel()) {
    PrintReport(report);
    return;
  }
  OpenFileWindow(windowName, fwReadOnly, report, nullptr);
  if (!CanShowWindows())
    WriteOnConsole(report);
}

}  // namespace DrawFile

QString GetIntermediateFileName(const QString& path)
{
  return ReplaceFileExtension(path, QStringLiteral(".rpt")) + GetFileExtension(path);
}

bool WriteIntermediateFile(const QString& name, const QString& text)
{
  QFile existing(name);
  if (existing.exists()) {
    if (!existing.open(QIODevice::ReadOnly))
      return false;
    const QByteArray start = existing.read(256);
    existing.close();
    if (!start.startsWith("<?xml") || !start.contains("<kelvo version=\"6.49"))
      return false;
  }
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  const QByteArray bytes = text.toUtf8();
  const bool written = file.write(bytes) == bytes.size();
  file.close();
  return written && file.error() == QFileDevice::NoError;
}

namespace DrawFile {

oDrawing* ConvertLegacyFile(const QString& path, const cFileLocation& location, bool convert, bool quiet)
{
  QString xml;
  QTextStream stream(&xml);
  stream.setCodec("utf-8");
  QString converterReport;
  if (!ConvertLegacyDrawing(stream, path, converterReport, convert))
    return nullptr;
  stream.flush();
  cXmlReadContext reader(xml);
  QString readerReport;
  oDrawing* drawing = ReadXmlRoot(reader, QString(), path, location, &readerReport);
  if (drawing) {
    drawing->ApplyInterfaceSettings();
    drawing->SetCurrentFormat(false);
    FixConvertedElements(drawing);
  }
  const QString lead = drawing ? TR("The file has been loaded into the editor, but there have been\nwarnings while "
                                    "parsing the intermediate XML file.\n")
                               : TR("An error occurred while parsing the intermediate XML file.\n");
  if (quiet)
    return drawing;
  if (HasControlPanel() && !readerReport.isEmpty()) {
    const QString name = GetIntermediateFileName(path);
    const bool external = !KelvoRc.GetString(QStringLiteral("Interface.ExternalTextEditor")).isEmpty();
    if (external && WriteIntermediateFile(name, xml))
      OpenFileWindow(name, 0, QString(), nullptr);
    else
      OpenFileWindow(name, 0, xml, nullptr);
    readerReport = lead + TR("The XML file has been loaded into a text editor window as\n%1\n\n").arg(name) +
                   readerReport;
  }
  if (converterReport.isEmpty() && readerReport.isEmpty())
    return drawing;
  if (!converterReport.isEmpty() && !readerReport.isEmpty())
    converterReport += QStringLiteral("\n\n");
  const QString report = TR("KELVO update report\n\nDate: %1\nFile: %2\n\n").arg(FormatDateTime(0), path) +
                         converterReport + readerReport;
  ShowReport(path + QStringLiteral(".rpt"), report);
  return drawing;
}

QString KindName(const oDrawing* drawing, QString& extension)
{
  if (drawing->GetBoard()) {
    extension = QStringLiteral(".brd");
    return TR("Board");
  }
  if (drawing->GetSchematic()) {
    extension = QStringLiteral(".sch");
    return TR("Schematic");
  }
  if (drawing->GetLibrary()) {
    extension = QStringLiteral(".lbr");
    return TR("Library");
  }
  extension.clear();
  return TR("unknown");
}

// What a drawing read for the file at the path still needs: a library's default rules,
// and content that matches the file's extension (else it is dropped, with a message).
oDrawing* AcceptLoadedDrawing(oDrawing* drawing, const QString& path)
{
  if (!drawing)
    return nullptr;
  if (drawing->GetLibrary())
    LoadDefaultDesignRules(drawing);
  QString extension;
  const QString kind = KindName(drawing, extension);
  if (extension.isEmpty() || ComparePaths(GetFileExtension(path), extension) != 0) {
    ShowError(TR("The file %1\ncontains %2 data, which doesn't match the filename extension!").arg(path, kind));
    delete drawing;
    return nullptr;
  }
  return drawing;
}

}  // namespace DrawFile

cDrawingElementReader RegisterDrawingElementReader(const QString& tag, cDrawingElementReader reader)
{
  cDrawingElementReader previous = DrawFile::Readers().value(tag);
  if (reader)
    DrawFile::Readers().insert(tag, std::move(reader));
  else
    DrawFile::Readers().remove(tag);
  return previous;
}

cDrawingPostLoadUpdate RegisterSchematicPostLoadUpdate(cDrawingPostLoadUpdate update)
{
  cDrawingPostLoadUpdate previous = DrawFile::SchematicPostLoadUpdate();
  DrawFile::SchematicPostLoadUpdate() = std::move(update);
  return previous;
}

void oDrawing::ApplyInterfaceSettings()
{
  const bool vectorFont = !GetLibrary() && KelvoRc.GetInt(QStringLiteral("Interface.VectorFont"), 0) != 0;
  const int32_t verticalText = KelvoRc.GetInt(QStringLiteral("Interface.VerticalText"), 0);
  const bool changed = vectorFont != m_alwaysVectorFont || verticalText != m_verticalText;
  m_alwaysVectorFont = vectorFont;
  m_verticalText = verticalText;
  // The texts of a loaded board entered the locators under the boxes the file's
  // choices give them.
  if (changed && GetBoard()) {
    ++BoxStamp;
    RebuildLocators();
  }
}

void oDrawing::RunPostLoadActions()
{
  // Actions may queue further actions, which run after them, or drop later ones.
  for (size_t i = 0; i < m_postLoadActions.size(); ++i) {
    const std::function<void()> action = m_postLoadActions[i].run;
    if (action)
      action();
  }
  m_postLoadActions.clear();
}

void oDrawing::DropPostLoadActions(const oAny* object)
{
  // Emptied rather than erased, so that a run in progress keeps its place.
  for (cPostLoadAction& action : m_postLoadActions)
    for (const oAny* holder = action.subject; holder; holder = holder->Parent())
      if (holder == object) {
        action = {nullptr, nullptr};
        break;
      }
}

// ---------------------------------------------------------------------------------
// Reading

void ReadXmlSetting(oDrawing* drawing, cXmlReadContext& reader)
{
  static const char* const verticalTexts[] = {"up", "down", nullptr};
  ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool& valid) {
    bool on = false;
    int index = 0;
    if (name == QLatin1String("alwaysvectorfont")) {
      valid = ParseXmlBool(value, on);
      if (valid)
        drawing->AssignAlwaysVectorFont(on);
    } else if (name == QLatin1String("keepoldvectorfont")) {
      valid = ParseXmlBool(value, on);
      if (valid)
        drawing->AssignKeepOldVectorFont(on);
    } else if (name == QLatin1String("verticaltext")) {
      valid = ParseXmlEnum(value, verticalTexts, index);
      if (valid)
        drawing->AssignVerticalText(index);
    } else {
      return false;
    }
    return true;
  });
  reader.SkipXmlElement();
}

oDrawing* ReadXmlDrawing(cXmlReadContext& reader, oAny* owner, const QString& fileName,
                         const cFileLocation& location)
{
  auto* drawing = new oDrawing(0, owner);
  const QString baseName = location.GetBaseName();
  drawing->SetName(!baseName.isEmpty() ? baseName : StripFileExtension(GetFileNamePart(fileName)));
  drawing->SetFilePath(fileName);
  drawing->SetFileNameUnconfirmed(false);
  drawing->SetLoading(true);
  reader.ReportXmlUnknownAttributes();
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    const QStringRef tag = reader.name();
    if (tag == QLatin1String("grid")) {
      oGrid* grid = oGrid::ReadXmlGrid(reader, drawing);
      drawing->GetGrid() = *grid;
      drawing->GetSettings().GetGridSnap().SetFromGrid(drawing->GetGrid());
      delete grid;
    } else if (tag == QLatin1String("settings")) {
      ReadXmlListElement(reader, QStringLiteral("setting"), [&] { ReadXmlSetting(drawing, reader); });
    } else if (tag == QLatin1String("layers")) {
      ReadXmlListElement(reader, QStringLiteral("layer"), [&] { oLayer::ReadXmlLayer(reader, drawing); });
      // Layers that come after the board or schematic follow the same rule as those the
      // root found when it was installed, so that the order of the file changes nothing.
      drawing->HideForeignLayers();
    } else if (tag == QLatin1String("filters")) {
      ReadXmlListElement(reader, QStringLiteral("filter"),
                                [&] { DrawFile::ReadRegisteredElement(reader, drawing, location); });
    } else if (tag == QLatin1String("library") || tag == QLatin1String("board") ||
               tag == QLatin1String("schematic")) {
      // A drawing is one library, board or schematic; a second would replace the first
      // with the first's objects still waiting for the end of the file.
      if (drawing->GetRootObject()) {
        reader.RaiseXmlError(TR("second root element <%1> in <drawing>").arg(tag.toString()));
        break;
      }
      DrawFile::ReadRegisteredElement(reader, drawing, location);
    } else {
      reader.SkipUnexpectedXmlElement(true);
    }
  }
  // The board's reference tables go before the layers' indexes are built, when a
  // load would otherwise hold the most at once.
  reader.ReleaseBoardTables();
  drawing->SetLoading(false);
  drawing->RebuildLayerIndex();
  drawing->RebuildLocators();
  return drawing;
}

bool ReadXmlCompatibility(cXmlReadContext& reader, QString& notes)
{
  static const char* const severities[] = {"info", "warning", "error", nullptr};
  static const QRegularExpression twoPart(QStringLiteral("^([0-9]+)\\.([0-9]+)$"));
  static const QRegularExpression threePart(QStringLiteral("^([0-9]+)\\.([0-9]+)\\.([0-9]+)$"));
  reader.ReportXmlUnknownAttributes();
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    if (reader.name() != QLatin1String("note")) {
      reader.SkipUnexpectedXmlElement(true);
      continue;
    }
    QString version;
    QString minVersion;
    int severity = 0;
    ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool& valid) {
      if (name == QLatin1String("version")) {
        version = value;
      } else if (name == QLatin1String("minversion")) {
        minVersion = value;
      } else if (name == QLatin1String("severity")) {
        int index = 0;
        valid = ParseXmlEnum(value, severities, index);
        if (valid)
          severity = index;
      } else {
        return false;
      }
      return true;
    });
    const QString text = reader.ReadXmlElementText().trimmed();
    if (reader.hasError())
      return true;
    if (text.isEmpty())
      continue;
    const QRegularExpressionMatch match = twoPart.match(version);
    if (!match.hasMatch()) {
      reader.RaiseXmlError(TR("invalid version number"));
      return true;
    }
    // Numbers too large for any release are simply newer than this one.
    const qint64 noteMajor = qMin<qint64>(match.captured(1).toLongLong(), 1 << 20);
    const qint64 noteMinor = qMin<qint64>(match.captured(2).toLongLong(), 255);
    if (noteMajor * 256 + noteMinor <= DrawFile::PackedVersion(DesignFileMajor, DesignFileMinor))
      continue;
    const QRegularExpressionMatch min = threePart.match(minVersion);
    if (min.hasMatch() && min.captured(1).toInt() == DesignFileMajor && min.captured(2).toInt() == DesignFileMinor &&
        min.captured(3).toInt() <= DesignFilePatch)
      continue;
    if (severity == 2)
      notes.clear();
    if (notes.isEmpty())
      notes = TR("This file uses a newer format than this version of KELVO can handle.\nPlease read the following "
                 "compatibility notes carefully!\n\n");
    notes += TR("Compatibility note, version %1 (%2):\n").arg(version, QLatin1String(severities[severity])) + text +
             QStringLiteral("\n\n");
    if (severity == 2)
      return false;
  }
  return true;
}

bool ReadXmlRootStart(cXmlReadContext& reader, bool versionRequired)
{
  if (reader.name() != QLatin1String("kelvo")) {
    reader.RaiseXmlError(TR("This is not an KELVO file."));
    return false;
  }
  bool sawVersion = false;
  // A bad version raises a fatal error, which ends the walk over the attributes.
  ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool&) {
    if (name != QLatin1String("version"))
      return false;
    sawVersion = true;
    reader.CheckXmlFileVersion(value);
    return true;
  });
  if (versionRequired && !sawVersion && !reader.hasError())
    reader.ReportXmlInvalidAttribute(QStringLiteral("version"));
  return !reader.hasError();
}

oDrawing* ReadXmlRoot(cXmlReadContext& reader, const QString& progressText, const QString& fileName,
                      const cFileLocation& location, QString* report)
{
  oDrawing* drawing = nullptr;
  QString notes;
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    // The version decides which fixes the content needs; a file without one can't be
    // read safely.
    if (!ReadXmlRootStart(reader, true))
      break;
    while (!reader.hasError() && reader.ReadNextXmlChild()) {
      if (!reader.isStartElement())
        continue;
      if (reader.name() == QLatin1String("drawing") && !drawing) {
        drawing = ReadXmlDrawing(reader, nullptr, fileName, location);
      } else if (reader.name() == QLatin1String("compatibility")) {
        if (!ReadXmlCompatibility(reader, notes)) {
          reader.RaiseXmlError(TR("Can't handle file format!"));
          break;
        }
      } else {
        reader.SkipUnexpectedXmlElement(true);
      }
    }
  }
  if (reader.hasError()) {
    delete drawing;
    drawing = nullptr;
  } else if (drawing) {
    const cXmlFileVersion version = reader.GetFileVersion();
    if (GetRoundedMajorVersion(version.major, version.minor) < 7)
      DrawFile::FixOldNames(reader, drawing);
    DrawFile::FixControlCharacterNames(reader, drawing);
    if (DrawFile::PackedVersion(version.major, version.minor) < DrawFile::PackedVersion(8, 3) &&
        !drawing->GetKeepOldVectorFont()) {
      drawing->AssignKeepOldVectorFont(true);
      // It changes the boxes of texts in the vector font, under which they were entered.
      if (drawing->GetBoard()) {
        ++BoxStamp;
        drawing->RebuildLocators();
      }
    }
    // A newer program that knows its additions break older ones says so in notes; one
    // that wrote none may still have written what this version drops on saving.
    if (notes.isEmpty() && DrawFile::IsNewerThanThisVersion(version))
      reader.AddXmlWarning(TR("This file was written by a newer version of KELVO (%1.%2.%3).\nSaving it with this "
                              "version may drop what this version does not know.")
                             .arg(version.major)
                             .arg(version.minor)
                             .arg(version.patch),
                           false);
  }
  // A quick scan that gave up leaves the file to be read again: nothing of it stands.
  if (reader.GaveUp()) {
    delete drawing;
    return nullptr;
  }
  QString text = notes + reader.GetXmlReadReport();
  if (!text.isEmpty()) {
    if (!progressText.isEmpty())
      text.prepend(QStringLiteral("%1 %2 ...\n\n").arg(progressText, fileName));
    if (report)
      *report = text;
    else
      DrawFile::ShowReport(fileName + QStringLiteral(".rpt"), text);
  }
  if (drawing)
    FinishLoadedDrawing(drawing);
  return drawing;
}

void FinishLoadedDrawing(oDrawing* drawing)
{
  if (drawing->GetSchematic() && DrawFile::SchematicPostLoadUpdate()) {
    const cDrawingPostLoadUpdate update = DrawFile::SchematicPostLoadUpdate();
    drawing->AddPostLoadAction([update, drawing] { update(drawing); });
  }
  drawing->RunPostLoadActions();
}

// ---------------------------------------------------------------------------------
// Opening

namespace {

// Whether the bytes are UTF-8 throughout, in the strict form: no overlong forms, no
// surrogates, nothing beyond U+10FFFF, no null character, no noncharacter and no byte
// order mark anywhere. Text that is not may decode differently piece by piece than as
// a whole, so it takes the whole-text decoding.
bool IsStrictUtf8(const unsigned char* p, const unsigned char* const end)
{
  while (p != end) {
    // Eight characters of plain ASCII at a time, the usual case in a design file.
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const uint64_t noZero = (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
      if ((word & 0x8080808080808080ull) != 0 || noZero != 0)
        break;
      p += 8;
    }
    if (p == end)
      break;
    const unsigned lead = *p;
    if (lead != 0 && lead < 0x80) {
      ++p;
      continue;
    }
    const int length = StrictUtf8SequenceLength(lead);
    if (length == 0 || end - p < length || DecodeStrictUtf8(p, length) == 0)
      return false;
    p += length;
  }
  return true;
}

// A declaration after the start of the text, in the bytes from first to limit; with
// the start flag, first is the text's first byte. A design file holds few question
// marks, and the C library finds a single byte many times faster than a text: each one
// found is looked at where it stands.
bool HasLaterDeclaration(const char* first, const char* limit, bool atStart)
{
  static const char kDeclaration[] = "<?xml";
  constexpr size_t declarationSize = sizeof kDeclaration - 1;
  if (limit - first <= (atStart ? 2 : 1))
    return false;
  // The question mark, one after the declaration's first byte, which is not the first.
  for (const char* mark = first + (atStart ? 2 : 1); mark < limit;) {
    mark = static_cast<const char*>(std::memchr(mark, '?', size_t(limit - mark)));
    if (!mark)
      break;
    if (mark[-1] == '<' && size_t(limit - mark) >= declarationSize - 1 &&
        std::memcmp(mark - 1, kDeclaration, declarationSize) == 0)
      return true;
    ++mark;
  }
  return false;
}

// Whether the declaration a file starts with (its text up to "?>") leaves the stream
// reader the decoding the whole text gets: no encoding, or UTF-8.
bool DeclarationAllowsStreaming(const QByteArray& declaration)
{
  const int key = declaration.indexOf("encoding");
  if (key < 0)
    return true;
  const QByteArray rest = declaration.mid(key + 8).trimmed();
  if (!rest.startsWith('='))
    return false;
  const QByteArray quoted = rest.mid(1).trimmed();
  if (quoted.isEmpty() || (quoted[0] != '"' && quoted[0] != '\''))
    return false;
  const int end = quoted.indexOf(quoted[0], 1);
  return end > 0 && quoted.mid(1, end - 1).toLower() == "utf-8";
}

// The same checks as CanStreamDesignFileBytes over a file read piece by piece, so that
// a large file need not be held whole in memory to be streamed. Where a piece could
// leave the answer open (a declaration longer than the head kept), the answer is no:
// the whole-text reading is always right.
class cStreamableBytesCheck
{
public:
  void Feed(const char* data, size_t size)
  {
    if (!sound || size == 0)
      return;
    if (head.size() < kHeadLimit)
      head.append(data, int(std::min(size, size_t(kHeadLimit - head.size()))));
    // The bytes carried from the piece before: the tail a declaration could start in,
    // and the start of a character the piece cut.
    pending.append(data, int(size));
    const char* const text = pending.constData();
    const char* const limit = text + pending.size();
    // Declarations starting in this piece or in the carried tail (the bytes that could
    // not be judged before).
    if (HasLaterDeclaration(text, limit, consumed == 0)) {
      sound = false;
      return;
    }
    // The last character may go on in the next piece: it is judged there.
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text);
    int cut = pending.size();
    for (int back = 1; back <= 3 && back <= pending.size(); ++back) {
      const unsigned char byte = bytes[pending.size() - back];
      if ((byte & 0xC0) == 0x80)
        continue;
      const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      if (length > back)
        cut = pending.size() - back;
      break;
    }
    if (!IsStrictUtf8(bytes + checked, bytes + cut)) {
      sound = false;
      return;
    }
    // Kept: the four last bytes, for a declaration that starts in them, and the cut
    // character; what is kept has been scanned for declarations already but not all
    // of it for its characters.
    const int keep = std::max(std::min(4, pending.size()), pending.size() - cut);
    consumed += pending.size() - keep;
    checked = cut - (pending.size() - keep);
    pending = pending.right(keep);
  }

  bool Finish()
  {
    if (!sound)
      return false;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(pending.constData());
    if (!IsStrictUtf8(bytes + checked, bytes + pending.size()))
      return false;
    if (!head.startsWith("<?xml"))
      return true;
    const int close = head.indexOf("?>");
    if (close < 0)
      return false;
    return DeclarationAllowsStreaming(head.left(close));
  }

private:
  static constexpr int kHeadLimit = 4096;
  bool sound = true;
  QByteArray head;
  QByteArray pending;
  // Bytes dropped from the front of pending so far, and how many of the pending bytes
  // were found to be sound characters already.
  qint64 consumed = 0;
  int checked = 0;
};

} // namespace

// A declaration of another encoding would be obeyed by the stream reader and is ignored
// by the text decoding, so such a file takes the latter.
bool CanStreamDesignFileBytes(const QByteArray& bytes)
{
  const char* const first = bytes.constData();
  const char* const last = first + bytes.size();
  if (HasLaterDeclaration(first, last, true))
    return false;
  if (!IsStrictUtf8(reinterpret_cast<const unsigned char*>(first), reinterpret_cast<const unsigned char*>(last)))
    return false;
  if (!bytes.startsWith("<?xml"))
    return true;
  const int close = bytes.indexOf("?>");
  return DeclarationAllowsStreaming(bytes.left(close < 0 ? bytes.size() : close));
}

bool CanStreamDesignFile(std::FILE* stream, size_t pieceSize)
{
  cStreamableBytesCheck check;
  std::vector<char> piece(std::max<size_t>(pieceSize, 1));
  for (;;) {
    const size_t got = std::fread(piece.data(), 1, piece.size(), stream);
    check.Feed(piece.data(), got);
    if (got < piece.size())
      break;
  }
  return !std::ferror(stream) && check.Finish();
}

namespace {

// The text of a design file as the program has always decoded it: UTF-8, or the
// Unicode form its byte order mark names.
QString DecodeDesignFileText(const QByteArray& bytes)
{
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly))
    return QString();
  QTextStream stream(&buffer);
  stream.setCodec("utf-8");
  stream.setAutoDetectUnicode(true);
  return stream.readAll();
}

// The stream reader takes the bytes piece by piece where that decodes them as the
// whole text would be: a decoded copy of a large file, and the reader's own copies of
// it, are several times the file's size.
oDrawing* ReadXmlRootOfBytes(const QByteArray& bytes, const std::function<QString(const QByteArray&)>& decode,
                             const QString& fileName, const cFileLocation& location, QString* report)
{
  if (CanStreamDesignFileBytes(bytes)) {
    if (cXmlReadContext::QuickScanning()) {
      cXmlReadContext quick(std::make_unique<cXmlQuickScan>(bytes));
      oDrawing* drawing = ReadXmlRoot(quick, TR("Loading"), fileName, location, report);
      if (!quick.GaveUp())
        return drawing;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    if (buffer.open(QIODevice::ReadOnly)) {
      cXmlReadContext reader(&buffer);
      return ReadXmlRoot(reader, TR("Loading"), fileName, location, report);
    }
  }
  cXmlReadContext reader(decode(bytes));
  return ReadXmlRoot(reader, TR("Loading"), fileName, location, report);
}

} // namespace

oDrawing* ReadDrawingFile(cFile& file, const cFileLocation& location, qint64 length, bool quiet)
{
  static const QRegularExpression jobName(QStringLiteral("(_\\d+)?\\.job$"));
  QString name = file.name;
  name.replace(jobName, QStringLiteral(".brd"));
  QString discarded;
  QByteArray bytes;
  std::function<QString(const QByteArray&)> decode = DecodeDesignFileText;
  if (length < 0) {
    // A file that streams is read twice rather than held whole: once for the check,
    // then by the stream reader, which keeps only a piece of it at a time.
    const long start = file.stream ? std::ftell(file.stream) : -1;
    QFile streamed;
    const bool streams = start >= 0 && CanStreamDesignFile(file.stream, size_t(1) << 20) &&
                         std::fseek(file.stream, start, SEEK_SET) == 0;
    if (streams && cXmlReadContext::QuickScanning()) {
      cXmlReadContext quick(std::make_unique<cXmlQuickScan>(file.stream));
      oDrawing* drawing = ReadXmlRoot(quick, TR("Loading"), name, location, quiet ? &discarded : nullptr);
      if (!quick.GaveUp()) {
        if (drawing)
          drawing->ApplyInterfaceSettings();
        return drawing;
      }
    }
    if (streams && std::fseek(file.stream, start, SEEK_SET) == 0 && streamed.open(file.stream, QIODevice::ReadOnly)) {
      cXmlReadContext reader(&streamed);
      oDrawing* drawing = ReadXmlRoot(reader, TR("Loading"), name, location, quiet ? &discarded : nullptr);
      if (drawing)
        drawing->ApplyInterfaceSettings();
      return drawing;
    }
    QFile input;
    if (file.stream && (start < 0 || std::fseek(file.stream, start, SEEK_SET) == 0) &&
        input.open(file.stream, QIODevice::ReadOnly))
      bytes = input.readAll();
  } else {
    bytes = QByteArray(int(length), '\0');
    const size_t got = file.stream ? std::fread(bytes.data(), 1, size_t(length), file.stream) : 0;
    bytes.truncate(int(got));
    decode = [](const QByteArray& part) { return QString::fromUtf8(part); };
  }
  oDrawing* drawing = ReadXmlRootOfBytes(bytes, decode, name, location, quiet ? &discarded : nullptr);
  if (drawing)
    drawing->ApplyInterfaceSettings();
  return drawing;
}

oDrawing* LoadDrawingFromXml(const QString& fileName, const QString& text, QString* report)
{
  cXmlReadContext reader(text);
  const cFileLocation location;
  oDrawing* drawing = ReadXmlRoot(reader, TR("Loading"), fileName, location, report);
  if (drawing)
    drawing->ApplyInterfaceSettings();
  return drawing;
}

oDrawing* LoadDrawingFromBytes(const QString& fileName, const QByteArray& bytes, QString* report)
{
  const cFileLocation location;
  oDrawing* drawing = ReadXmlRootOfBytes(bytes, DecodeDesignFileText, fileName, location, report);
  if (drawing)
    drawing->ApplyInterfaceSettings();
  return drawing;
}

oDrawing* LoadDrawingFile(const QString& path, const cFileLocation& location, bool convert, bool quiet)
{
  cBusyCursor busy;
  if (HasControlPanel())
    CloseReportWindow(path);
  // A file that is not there is the caller's to explain: no message here.
  if (QFileInfo(path).isDir())
    return nullptr;
  if (std::FILE* probe = OpenStream(path, "rt"))
    std::fclose(probe);
  else
    return nullptr;
  oDrawing* drawing = nullptr;
  {
    cFile file(path, "rt");
    if (!file.stream)
      return nullptr;
    const int first = std::fgetc(file.stream);
    if (first == EOF) {
      ShowError(TR("Error reading file %1!").arg(path));
      return nullptr;
    }
    if (first == LegacyDrawingMagic) {
      file.Close();
      drawing = DrawFile::ConvertLegacyFile(path, location, convert, quiet);
    } else {
      std::rewind(file.stream);
      drawing = ReadDrawingFile(file, location, -1, quiet);
    }
  }
  return DrawFile::AcceptLoadedDrawing(drawing, path);
}

oDrawing* LoadAutosavedDrawing(const QString& path, const cFileLocation& location)
{
  cBusyCursor busy;
  const QString autosave = GetAutosaveFileName(path);
  QFile file(autosave);
  const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  if (bytes.isEmpty()) {
    ShowError(TR("Error reading file %1!").arg(autosave));
    return nullptr;
  }
  return DrawFile::AcceptLoadedDrawing(ReadXmlRootOfBytes(bytes, DecodeDesignFileText, path, location, nullptr), path);
}

bool LoadDefaultDesignRules(oDrawing* drawing)
{
  const QString path = MakeAbsolutePath(QStringLiteral("default.dru"), GetDesignRulesDirectories(0));
  if (!QFileInfo(path).isFile())
    return false;
  cDesignRules rules(drawing);
  if (!rules.ReadDruFile(path))
    return false;
  drawing->CopyDesignRules(rules);
  return true;
}


oDrawing* CreateNewDrawing(const QString& path, int kind, bool overwrite)
{
  if (QFileInfo::exists(path) && !overwrite) {
    ShowError(TR("File exists. Can't create a new drawing with name %1").arg(path));
    return nullptr;
  }
  auto* drawing = new oDrawing(0, nullptr);
  drawing->InitNewDrawing(StripFileExtension(GetFileNamePart(path)), kind);
  drawing->SetFilePath(path);
  // A drawing that replaces a file confirms its name only when it is first written.
  drawing->SetFileNameUnconfirmed(overwrite);
  LoadDefaultDesignRules(drawing);
  if (drawing->GetBoard())
    drawing->ApplyLayerSetup(QString());
  return drawing;
}

void FixConvertedElements(oDrawing* drawing)
{
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  oBoard* board = root ? root->ToBoard() : nullptr;
  if (!board)
    return;
  std::vector<oElement*> elements;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* entry = it.Current(); it.Next())
    if (!entry->GetRotation().IsRightAngle())
      elements.push_back(entry->ToElement());
  for (oElement* element : elements)
    board->SnapSignalsToContacts(element);
}
