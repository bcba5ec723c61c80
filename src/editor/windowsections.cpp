#include "editor/windowsections.h"

#include "Document/DocumentManager.h"
#include "cstools.h"
#include "directories.h"
#include "editor/drawwindow.h"
#include "editor/editorwindowcore.h"
#include "editor/editorwindow.h"
#include "editor/editorwindows.h"
#include "filelocation.h"
#include "files.h"
#include "model/o_designblock.h"
#include "model/o_device.h"
#include "model/dflayers.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_module.h"
#include "model/o_macro.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "geometry/units.h"
#include "settings.h"
#include "UI/ControlPanel/u_panel.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

namespace WindowSections {

// Drawing units per millimetre.
constexpr double UnitsPerMm = 320000.0;
// Drawing units per 0.1 micrometre, the length unit of older project files.
constexpr double UnitsPerTenthMicron = 32.0;

// The parameter lists, in the order they are written; the key is the name with an "s".
struct tList {
  const char* name;
  cParameterList cDrawingSettingsValues::*list;
};
const tList Lists[] = {
  {"WireWidth", &cDrawingSettingsValues::wireWidth},
  {"PadDiameter", &cDrawingSettingsValues::padDiameter},
  {"PadDrill", &cDrawingSettingsValues::padDrill},
  {"ViaDiameter", &cDrawingSettingsValues::viaDiameter},
  {"ViaDrill", &cDrawingSettingsValues::viaDrill},
  {"HoleDrill", &cDrawingSettingsValues::holeDrill},
  {"TextSize", &cDrawingSettingsValues::textSize},
  {"PolygonSpacing", &cDrawingSettingsValues::polygonSpacing},
  {"PolygonIsolate", &cDrawingSettingsValues::polygonIsolate},
  {"MiterRadius", &cDrawingSettingsValues::miterRadius},
  {"DimensionWidth", &cDrawingSettingsValues::dimensionLineWidth},
  {"DimensionExtWidth", &cDrawingSettingsValues::extensionLineWidth},
  {"DimensionExtLength", &cDrawingSettingsValues::extensionLineLength},
  {"DimensionExtOffset", &cDrawingSettingsValues::extensionLineOffset},
};

// The integer settings, in the order they are written. A flag is kept as a bool of
// the block; a byte keeps only its low 8 bits. A value is taken only within what its
// setting allows: a project file comes from anywhere, and the commands write these
// values into the drawing, whose reader would then refuse it.
enum eWidth { wInteger, wFlag, wByte };
enum eCheck {
  cRange,      // lowest to highest
  cBend,       // a bend code of one of the bend tables
  cRank,       // the drawing kind's default rank, or 1 to 6
  cLayer,      // a layer of the drawing that the window's kind uses
};
struct tInteger {
  const char* key;
  eWidth width;
  int cDrawingSettingsValues::*integer;
  bool cDrawingSettingsValues::*flag;
  int lowest = INT_MIN;
  int highest = INT_MAX;
  eCheck check = cRange;
};
const tInteger Integers[] = {
  {"WireBend", wInteger, &cDrawingSettingsValues::wireBend, nullptr, 0, 255, cBend},
  // The number of the bend table in use; the bends right clicks cycle through are not
  // part of the window's state.
  {"WireBendSet", wInteger, &cDrawingSettingsValues::bendScheme, nullptr, 0, BendSchemeCount - 1},
  {"WireCap", wInteger, &cDrawingSettingsValues::wireCap, nullptr, 0, 1},
  {"MiterStyle", wFlag, nullptr, &cDrawingSettingsValues::miterSign},
  {"PadShape", wInteger, &cDrawingSettingsValues::padShape, nullptr, 0, 4},
  {"ViaShape", wInteger, &cDrawingSettingsValues::viaShape, nullptr, 0, 2},
  {"PolygonPour", wInteger, &cDrawingSettingsValues::polygonPour, nullptr, 0, 2},
  {"PolygonRank", wInteger, &cDrawingSettingsValues::polygonRank, nullptr, 0, 6, cRank},
  {"PolygonThermals", wFlag, nullptr, &cDrawingSettingsValues::thermals},
  {"PolygonOrphans", wFlag, nullptr, &cDrawingSettingsValues::polygonOrphans},
  {"TextRatio", wInteger, &cDrawingSettingsValues::textRatio, nullptr, 0, 31},
  {"DimensionUnit", wByte, &cDrawingSettingsValues::dimensionUnit, nullptr, 0, unitCount - 1},
  {"DimensionPrecision", wInteger, &cDrawingSettingsValues::dimensionPrecision, nullptr, 0, 9},
  {"DimensionShowUnit", wFlag, nullptr, &cDrawingSettingsValues::dimensionUnitShown},
  {"PinDirection", wInteger, &cDrawingSettingsValues::pinDirection, nullptr, 0, 8},
  {"PinFunction", wInteger, &cDrawingSettingsValues::pinFunction, nullptr, 0, 3},
  {"PinLength", wInteger, &cDrawingSettingsValues::pinLength, nullptr, 0, 3},
  {"PinVisible", wInteger, &cDrawingSettingsValues::pinVisible, nullptr, 0, 3},
  {"SwapLevel", wInteger, &cDrawingSettingsValues::swapLevel, nullptr, 0, INT_MAX},
  {"ArcDirection", wByte, &cDrawingSettingsValues::arcDirection, nullptr, 0, 1},
  {"AddLevel", wInteger, &cDrawingSettingsValues::addLevel, nullptr, 0, 4},
  {"PadsSameType", wInteger, &cDrawingSettingsValues::padsSameType, nullptr, 0, 1},
  {"Layer", wInteger, &cDrawingSettingsValues::currentLayer, nullptr, 1, 255, cLayer},
};

int ReadInteger(const tInteger& entry, const cDrawingSettings& settings)
{
  if (entry.width == wFlag)
    return settings.*entry.flag ? 1 : 0;
  const int value = settings.*entry.integer;
  return entry.width == wByte ? int(uint8_t(value)) : value;
}

// Whether the setting may have the value in the window's drawing.
bool Allows(const tInteger& entry, const oDrawing& drawing, int value)
{
  if (value < entry.lowest || value > entry.highest)
    return false;
  const cDrawingSettings& settings = drawing.GetSettings();
  switch (entry.check) {
  case cRange:
    return true;
  case cBend:
    for (int scheme = 0; scheme < BendSchemeCount; ++scheme)
      if (IsBendStyleInScheme(scheme, value))
        return true;
    return false;
  case cRank:
    return value >= 1 || !(settings.GetMode() & emBoard);
  case cLayer:
    // A library editor learns its kind of object only from the key after this one; the
    // kind checks its layer once it is known.
    return drawing.FindLayer(value) &&
           (drawing.GetLibrary() || (settings.GetLayerInfo().flags[value] & lfUsable));
  }
  return false;
}

void StoreInteger(const tInteger& entry, oDrawing& drawing, const QString& text)
{
  // An unreadable value, or one its setting does not allow, leaves the setting as it
  // was: the default of a new window.
  bool number = false;
  const int value = text.trimmed().toInt(&number);
  if (!number || (entry.width != wFlag && !Allows(entry, drawing, value)))
    return;
  cDrawingSettings& settings = drawing.GetSettings();
  if (entry.width == wFlag)
    settings.*entry.flag = value != 0;
  else
    settings.*entry.integer = value;
}

QStringList Words(const QString& value)
{
  return value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString ProjectFolder()
{
  const QString folder = GetProjectDirectory();
  return folder.isEmpty() ? folder : ExpandPathVariables(folder);
}

// Inside the project folder a path is kept relative to it, so that the folder can move.
QString ProjectRelative(const QString& path)
{
  const QString folder = ProjectFolder();
  return folder.isEmpty() ? QDir::cleanPath(path) : MakeRelativePath(folder, path);
}

QString ProjectAbsolute(const QString& value)
{
  const QString folder = ProjectFolder();
  return folder.isEmpty() ? ExpandPathVariables(value) : MakeAbsolutePath(value, folder);
}

// The design block a board or schematic of the section comes from: the one the control
// panel edits, else the block of the file, which the panel then edits.
oDesignblock* DesignBlockOfFile(const QString& path)
{
  cControlPanel* panel = cControlPanel::Instance();
  if (oDesignblock* held = panel->GetDesignBlockEdit())
    return held;
  oDesignblock* block = LoadDesignBlockFile(path, false);
  if (block)
    panel->BeginDesignBlockEdit(block);
  return block;
}

// The document of a FILE key for a board or schematic window: the drawing's file, or a
// design block's drawing under the block's name and the drawing's extension.
ManagedRef OpenSectionFile(const QString& value, bool board)
{
  cDocumentManager& manager = cDocumentManager::Instance();
  const QString path = ProjectAbsolute(value);
  // A file that has gone is not made anew for a window of the project.
  if (!QFileInfo::exists(path))
    return ManagedRef();
  if (GetFileExtension(value).compare(QLatin1String(".dbl"), Qt::CaseInsensitive) != 0)
    return manager.OpenDocument(path.toStdString(), cFileLocation(), odEditorMode | odAddToRecentFiles);
  oDesignblock* block = DesignBlockOfFile(path);
  oDrawing* drawing = !block ? nullptr : board ? block->GetBoard(0, true) : block->GetSchematic(true);
  if (!drawing)
    return ManagedRef();
  drawing->SetFilePath(block->GetFileName() + (board ? QStringLiteral(".brd") : QStringLiteral(".sch")));
  return manager.CreateDocument(drawing, manager.FindTypeById(board ? "board" : "schematic"));
}

} // namespace WindowSections

using namespace WindowSections;

int ParseLength(const QString& text, int version)
{
  bool ok = false;
  double units = 0;
  if (version >= ProjectLengthsInMmVersion) {
    units = text.trimmed().toDouble(&ok) * UnitsPerMm;
  } else {
    const qlonglong tenths = text.trimmed().toLongLong(&ok);
    units = double(tenths) * UnitsPerTenthMicron;
  }
  const int length = ok ? RoundToInt(units) : 0;
  // RoundToInt gives INT_MIN for a value outside 32 bits.
  return length == INT_MIN ? 0 : length;
}

int ParseLength(const QString& text)
{
  const cControlPanel* panel = cControlPanel::Existing();
  return ParseLength(text, panel ? panel->GetProjectFileVersion() : 0);
}

QString FormatSectionLength(int length)
{
  return QString::asprintf("%g", double(length) / UnitsPerMm);
}

// ---- Every editor window ----

bool cEditorWindow::WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type)
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing || drawing->IsTransient())
    return false;
  QString path = drawing->GetFilePath();
  if (drawing->GetBoard() || drawing->GetSchematic())
    if (const cControlPanel* panel = cControlPanel::Existing())
      if (const oDesignblock* block = panel->FindDesignBlockEdit(drawing))
        path = block->GetFileName();
  path = ProjectRelative(path);
  // Examples and other files shipped with the program are opened read-only and are
  // not part of a project.
  if (IsExplicitPath(path) && cControlPanel::IsInProgramDirectories(path))
    return false;
  cBaseWindow::WriteSectionHeader(stream, label, type);
  WriteLine(QStringLiteral("File=\"") + path + QLatin1Char('"'));
  int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  m_canvas->GetViewArea(x1, x2, y1, y2);
  WriteLine(QStringLiteral("View=\"%1 %2 %3 %4\"")
              .arg(FormatSectionLength(x1), FormatSectionLength(y1), FormatSectionLength(x2), FormatSectionLength(y2)));
  const cDrawingSettings& settings = drawing->GetSettings();
  // Oldest first: reading adds each value at the front, which restores the order.
  for (const tList& entry : Lists) {
    const cParameterList& list = settings.*entry.list;
    QString line = QStringLiteral("%1s=\"").arg(QLatin1String(entry.name));
    for (int i = list.GetCount() - 1; i >= 0; --i)
      line += QLatin1Char(' ') + FormatSectionLength(GetParameterListValue(list, i));
    WriteLine(line + QLatin1Char('"'));
  }
  QString smd = QStringLiteral("SmdSizes=\"");
  for (int i = settings.smdSize.GetCount() - 1; i >= 0; --i)
    smd += QLatin1Char(' ') + FormatSectionLength(GetParameterPairFirst(settings.smdSize, i)) + QLatin1Char(' ') +
           FormatSectionLength(GetParameterPairSecond(settings.smdSize, i));
  WriteLine(smd + QLatin1Char('"'));
  for (const tInteger& entry : Integers)
    WriteLine(QStringLiteral("%1=%2").arg(QLatin1String(entry.key)).arg(ReadInteger(entry, settings)));
  return true;
}

bool cEditorWindow::ParseParameter(const QString& name, const QString& value, const QString& index)
{
  SetRestoring(true);
  if (name == QLatin1String("VIEW")) {
    const QStringList parts = Words(value);
    if (parts.size() >= 4) {
      const int x1 = ParseLength(parts[0]), y1 = ParseLength(parts[1]);
      const int x2 = ParseLength(parts[2]), y2 = ParseLength(parts[3]);
      if (x1 < x2 && y1 < y2)
        m_canvas->SetViewArea(x1, x2, y1, y2);
    }
    return true;
  }
  oDrawing* drawing = GetDrawing();
  for (const tList& entry : Lists) {
    if (name.compare(QLatin1String(entry.name) + QLatin1Char('s'), Qt::CaseInsensitive) != 0)
      continue;
    if (drawing) {
      cParameterList& list = drawing->GetSettings().*entry.list;
      list.Clear();
      for (const QString& part : Words(value))
        list.Add(ParseLength(part), false);
    }
    return true;
  }
  if (name == QLatin1String("SMDSIZES")) {
    if (drawing) {
      cParameterPairList& list = drawing->GetSettings().smdSize;
      list.Clear();
      const QStringList parts = Words(value);
      for (int i = 0; i + 1 < parts.size(); i += 2)
        list.Add(ParseLength(parts[i]), ParseLength(parts[i + 1]), false);
    }
    return true;
  }
  for (const tInteger& entry : Integers) {
    if (name.compare(QLatin1String(entry.key), Qt::CaseInsensitive) != 0)
      continue;
    if (drawing)
      StoreInteger(entry, *drawing, value);
    return true;
  }
  return cBaseWindow::ParseParameter(name, value, index);
}

// ---- Board ----

bool cBoardEditorWindow::WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type)
{
  Q_UNUSED(type);
  return cEditorWindow::WriteSectionHeader(stream, label, QStringLiteral("Board Editor"));
}

bool cBoardEditorWindow::ParseParameter(const QString& name, const QString& value, const QString& index)
{
  if (name != QLatin1String("FILE"))
    return cEditorWindow::ParseParameter(name, value, index);
  SetRestoring(true);
  const ManagedRef document = OpenSectionFile(value, true);
  if (!document) {
    // The readers have said what went wrong; the section fails without a word more.
    ReportError(QString());
    return false;
  }
  SetDocument(document);
  return true;
}

// ---- Schematic ----

bool cSchematicEditorWindow::WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type)
{
  Q_UNUSED(type);
  if (!cEditorWindow::WriteSectionHeader(stream, label, QStringLiteral("Schematic Editor")))
    return false;
  const oDrawing* drawing = GetDrawing();
  const oSchematic* schematic = drawing->GetSchematic();
  if (!schematic)
    return true;
  QString views;
  for (const oSheet* sheet : schematic->GetAllSheets()) {
    const cSheetID id = sheet->GetSheetID();
    const auto found = sheetViews.constFind(MakeSheetViewKey(id));
    if (found == sheetViews.constEnd())
      continue;
    views += id.ToString(QStringLiteral(" %1:%2"), true) +
             QStringLiteral(" %1 %2 %3 %4")
               .arg(FormatSectionLength(found->x1), FormatSectionLength(found->y1), FormatSectionLength(found->x2),
                    FormatSectionLength(found->y2));
  }
  if (!views.isEmpty())
    WriteLine(QStringLiteral("Views=\"%1\"").arg(views));
  if (const oSheet* shown = drawing->GetCurrentSheet())
    WriteLine(QStringLiteral("Sheet=\"%1\"").arg(shown->GetSheetID().ToString(QStringLiteral("%1@%2"))));
  return true;
}

bool cSchematicEditorWindow::ParseParameter(const QString& name, const QString& value, const QString& index)
{
  if (name == QLatin1String("FILE")) {
    SetRestoring(true);
    const ManagedRef document = OpenSectionFile(value, false);
    if (!document) {
      ReportError(QString());
      return false;
    }
    SetDocument(document);
    EditSheet(cSheetID(1, QString()), false, true);
    return true;
  }
  if (name == QLatin1String("SHEET")) {
    SetRestoring(true);
    const int at = value.indexOf(QLatin1Char('@'));
    const cSheetID wanted = at > 0 ? cSheetID(value.left(at).toInt(), value.mid(at + 1)) : cSheetID(value.toInt(), QString());
    const oDrawing* drawing = GetDrawing();
    const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
    // A sheet switch would make a missing sheet; a section only shows what is there.
    if (schematic && wanted.number >= 1 && schematic->GetSheetByID(wanted) && EditSheet(wanted, false, true))
      return true;
    return EditSheet(cSheetID(1, QString()), false, true);
  }
  if (name == QLatin1String("VIEWS")) {
    std::optional<cSheetID> sheet;
    int lengths[4] = {};
    int count = 0;
    for (const QString& part : Words(value)) {
      if (!sheet) {
        const int colon = part.indexOf(QLatin1Char(':'));
        if (colon < 0)
          continue;
        sheet = cSheetID(part.left(colon).toInt(), part.mid(colon + 1));
        count = 0;
        continue;
      }
      lengths[count++] = ParseLength(part);
      if (count == 4) {
        sheetViews.insert(MakeSheetViewKey(*sheet), tView{lengths[0], lengths[1], lengths[2], lengths[3]});
        sheet.reset();
      }
    }
    return true;
  }
  return cEditorWindow::ParseParameter(name, value, index);
}

void cSchematicEditorWindow::UpdateViewSettings(eSheetOrganisation Kind, const cSheetID& From, const cSheetID& To,
                                                const oSchematic* Schematic)
{
  if (!Schematic || (Kind != SheetRemoved && Kind != SheetMoved))
    return;
  const auto lastSheet = [&](const QString& module) {
    const oSchematicBase* owner = module.isEmpty() ? static_cast<const oSchematicBase*>(Schematic)
                                                   : Schematic->FindModule(module);
    int last = owner ? owner->GetSheetCount() : 0;
    // Whether the owner still counts the removed sheet depends on when the signal
    // comes; the stored views of the sheets above it move in either case.
    while (sheetViews.contains(MakeSheetViewKey(cSheetID(last + 1, module))))
      ++last;
    return last;
  };
  // Walks from from to to: the view of the first sheet is taken out, every later
  // sheet's view moves to the sheet before it; the first one's goes to to when kept.
  const auto shift = [&](const QString& module, int from, int to, bool keep) {
    const QString firstKey = MakeSheetViewKey(cSheetID(from, module));
    std::optional<tView> kept;
    if (sheetViews.contains(firstKey))
      kept = sheetViews.take(firstKey);
    const int step = to >= from ? 1 : -1;
    for (int n = from; n != to; n += step) {
      const QString next = MakeSheetViewKey(cSheetID(n + step, module));
      if (sheetViews.contains(next))
        sheetViews.insert(MakeSheetViewKey(cSheetID(n, module)), sheetViews.take(next));
    }
    if (keep && kept)
      sheetViews.insert(MakeSheetViewKey(cSheetID(to, module)), *kept);
  };
  if (From.number < 1)
    return;
  if (Kind == SheetRemoved) {
    shift(From.module, From.number, std::max(lastSheet(From.module), From.number), false);
    return;
  }
  if (To.number < 1)
    return;
  int from = From.number;
  if (From.module != To.module) {
    shift(From.module, From.number, std::max(lastSheet(From.module), From.number), false);
    from = std::max(lastSheet(To.module), 1);
  }
  shift(To.module, from, To.number, true);
}

// ---- Library ----

bool cLibraryEditorWindow::WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type)
{
  Q_UNUSED(type);
  if (!cEditorWindow::WriteSectionHeader(stream, label, QStringLiteral("Library Editor")))
    return false;
  const oDrawing* drawing = GetDrawing();
  if (const oPackage* package = drawing->GetCurrentPackage())
    WriteLine(QStringLiteral("Package=\"%1\"").arg(package->GetName()));
  else if (const oSymbol* symbol = drawing->GetCurrentSymbol())
    WriteLine(QStringLiteral("Symbol=\"%1\"").arg(symbol->GetName()));
  else if (const oDeviceSet* deviceSet = drawing->GetCurrentDeviceSet())
    WriteLine(QStringLiteral("Device=\"%1\"").arg(deviceSet->GetName()));
  return true;
}

bool cLibraryEditorWindow::ParseParameter(const QString& name, const QString& value, const QString& index)
{
  if (name == QLatin1String("FILE")) {
    SetRestoring(true);
    const QString path = ProjectAbsolute(value);
    const ManagedRef document = QFileInfo::exists(path) ? cDocumentManager::Instance().OpenDocument(
                                                            path.toStdString(), cFileLocation(), odEditorMode | odAddToRecentFiles)
                                                        : ManagedRef();
    if (!document) {
      ReportError(QString());
      return false;
    }
    SetDocument(document);
    if (oLibrary* library = GetDrawing() ? GetDrawing()->GetLibrary() : nullptr)
      GetCore()->FillLibraryLists(library);
    return true;
  }
  if (name == QLatin1String("PACKAGE")) {
    SetRestoring(true);
    EditFootprint(value);
    return true;
  }
  if (name == QLatin1String("SYMBOL")) {
    SetRestoring(true);
    EditSymbol(value);
    return true;
  }
  if (name == QLatin1String("DEVICE")) {
    SetRestoring(true);
    EditDeviceSet(value);
    return true;
  }
  return cEditorWindow::ParseParameter(name, value, index);
}
