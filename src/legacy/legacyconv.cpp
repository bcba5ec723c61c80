#include "legacy/legacyconv.h"

#include "kelvoassert.h"
#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacy/updatereport.h"
#include "legacy/xmldrawing.h"
#include "library/lbrtoc.h"
#include "messages.h"

#include <QStringList>
#include <QTextStream>

bool ConvertLegacyDrawing(QTextStream& stream, const QString& path, QString& report, bool forOutput)
{
  using namespace Update60Functions;
  SetSupplyLayerObjectsFound(false);
  cUpdateReport updateReport;
  DrawingObject drawing;
  if (!ReadLegacyFile(drawing, path, forOutput))
    return false;
  // The text is made aside first, so that a drawing refused while it is written
  // leaves the caller's stream as it was.
  QString text;
  if (!WriteConvertedDocument(drawing, text)) {
    ShowConversionError(TR("Inconsistent data in file %1!").arg(path));
    return false;
  }
  stream << text;
  // The user knows the file by its own version, whatever the records were read as.
  report = BuildUpdateReport(updateReport.lines,
                             drawing.fileVersion ? drawing.fileVersion : tDrawingRec(*drawing.record).Version());
  return true;
}

namespace {

// The library of a file read without a report (so that nothing but the file layer's
// own messages shows), or null.
Update60Functions::LibraryObject* ReadQuietLibrary(Update60Functions::DrawingObject& drawing, const QString& path)
{
  if (!Update60Functions::ReadLegacyFile(drawing, path, false))
    return nullptr;
  return drawing.GetLibrary();
}

QString LibraryDescription(Update60Functions::LibraryObject& library)
{
  const QString description = library.GetDescription();
  return description.isNull() ? QString(QLatin1String("")) : description;
}

// '' stands for the empty name in device names and technologies.
QString WithoutEmptyNameMark(const QString& name)
{
  return name == QLatin1String("''") ? QString(QLatin1String("")) : name;
}

} // namespace

QString GetLegacyDrawingDescription(const QString& path)
{
  Update60Functions::DrawingObject drawing;
  Update60Functions::LibraryObject* library = ReadQuietLibrary(drawing, path);
  return library ? LibraryDescription(*library) : QString();
}

bool ReadLegacyLibraryContents(const QString& path, cLbrTocLibrary& entry)
{
  using namespace Update60Functions;
  DrawingObject drawing;
  LibraryObject* library = ReadQuietLibrary(drawing, path);
  if (!library)
    return false;
  entry.description = LibraryDescription(*library);
  MacroLibraryObject packages;
  if (library->GetPackageLibrary(packages)) {
    MacroObject package;
    for (bool found = packages.FirstItem(package); found; found = package.Next()) {
      PadObject pad;
      SmdObject smd;
      entry.AddPackage(package.GetName(), package.GetDescription(), QString(), false, package.FirstChild(PadType, pad),
                       package.FirstChild(SmdType, smd));
    }
  }
  DeviceLibraryObject deviceSets;
  if (!library->GetDeviceLibrary(deviceSets))
    return true;
  DeviceSetObject set;
  for (bool found = deviceSets.FirstItem(set); found; found = set.Next()) {
    tTocDeviceSet* setEntry = entry.AddDeviceSet(set.GetName(), set.GetDescription(), QString(), false);
    DeviceObject device;
    for (bool more = set.FirstDevice(device); more; more = device.Next()) {
      const QString name = WithoutEmptyNameMark(device.FieldText(tDeviceRec::NameField()));
      MacroObject package;
      const QString packageName = device.ResolveReference(device, package) ? package.GetName() : QString(QLatin1String(""));
      if (!ListTechnologies()) {
        setEntry->AddDevice(name, packageName, QString(), QStringList());
        continue;
      }
      const QStringList technologies = TechnologyNames(*device.record, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
      for (int i = 0; i < technologies.size(); ++i) {
        tTocDevice* deviceEntry = setEntry->AddDevice(name, packageName, WithoutEmptyNameMark(technologies[i]), QStringList());
        // The values without their mark of a constant or a variable one.
        for (const auto& attribute : TechnologyAttributes(*device.record, i + 1))
          deviceEntry->attributes.insert(attribute.first, attribute.second.mid(1));
      }
    }
  }
  return true;
}
