#include "model/variantsoperations.h"

#include "application/version.h"
#include "cstools.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "settings.h"
#include "texttools.h"
#include "urns.h"

namespace VariantOperations {

// The package and 3D package a package text names in the library.
struct tResolved {
  oPackage* package = nullptr;
  oPackage3d* package3d = nullptr;
  bool fromPackage3d = false;
};

tResolved Resolve(const oLibrary* library, QString& text)
{
  tResolved result;
  if (!library)
    return result;
  const QString extension = GetFileExtension(text);
  auto is = [&](const char* wanted) { return ComparePaths(extension, QLatin1String(wanted)) == 0; };
  if (IsUrn(text)) {
    result.package3d = library->FindPackage3dByUrn(text, true);
    result.fromPackage3d = true;
  } else if (!extension.isEmpty() && is(".p3d")) {
    text = ToUpperAscii(StripFileExtension(text));
    result.package3d = library->FindPackage3d(text);
    result.fromPackage3d = true;
  } else if (!extension.isEmpty() && (is(".pac") || is(".fpt"))) {
    text = ToUpperAscii(StripFileExtension(text));
    result.package = library->FindPackage(text);
  } else {
    text = ToUpperAscii(text);
    result.package = library->FindPackage(text);
    if (result.package) {
      const QList<oPackage3d*> built = library->GetPackages3dOfPackage(result.package);
      if (built.size() == 1 && built.first()->GetPackages().size() == 1)
        result.package3d = built.first();
    }
  }
  return result;
}

// Fills the package from the 3D package; the error when that is impossible.
bool Complete(tResolved& resolved, const QString& text, QString& error)
{
  if (resolved.fromPackage3d && resolved.package3d) {
    if (resolved.package3d->GetPackages().size() != 1) {
      error = TR("3D package '%1' has more than one footprint but a device variant can only contain one footprint.")
                .arg(text);
      return false;
    }
    resolved.package = resolved.package3d->GetPackages().first();
  }
  if (!resolved.package) {
    error = TR("'%1' doesn't specify a valid package.").arg(text);
    return false;
  }
  return true;
}

const oLibrary* LibraryOf(const oDrawing* editor)
{
  const oAny* root = editor ? editor->GetRootObject() : nullptr;
  return root ? root->ToLibrary() : nullptr;
}

} // namespace VariantOperations

cVariantOperation::cVariantOperation(oDrawing* editor, const QString& variantName, const QString& argument)
    : iVariantStrategy(variantName, argument), editor(editor)
{
  deviceSet = editor ? editor->GetCurrentDeviceSet() : nullptr;
}

void cVariantOperation::SetCurrentVariant(const QString& name)
{
  if (cDrawingSettings* settings = deviceSet ? deviceSet->GetDrawingSettings() : nullptr)
    settings->currentDeviceName = name;
}

// ---- deleting ----

DeleteVariant::DeleteVariant(oDrawing* editor, const QString& name, bool confirm)
    : cVariantOperation(editor, QString(), QString()), confirm(confirm), names{name}
{
}

DeleteVariant::DeleteVariant(oDeviceSet* set, bool confirm) : cVariantOperation(nullptr, QString(), QString()), confirm(confirm)
{
  deviceSet = set;
}

bool DeleteVariant::Execute()
{
  for (const QString& name : names)
    if (!DeleteOne(name))
      return false;
  return true;
}

bool DeleteVariant::DeleteOne(QString name)
{
  name = ToUpperAscii(name);
  oDevice* device = deviceSet ? deviceSet->FindDevice(name) : nullptr;
  if (!device) {
    error = TR("Can't find package variant %1").arg(name);
    return false;
  }
  if (confirm && ShowMessage(mkWarning | mbYes | mbNo, TR("Delete package variant %1?").arg(name)) != mbYes)
    return true;
  deviceSet->RemoveChild(device, true);
  // A device set always keeps a package variant.
  if (deviceSet->GetDevices().IsEmpty())
    deviceSet->Add(new oDevice);
  if (deviceSet->GetDevices().Count() == 1)
    SetCurrentVariant(deviceSet->GetDevices().First()->GetName());
  return true;
}

// ---- renaming, switching, assigning ----

bool ModifyVariant::Execute()
{
  variantName = ToUpperAscii(variantName);
  argument = ToUpperAscii(argument);
  oDevice* device = deviceSet ? deviceSet->FindDevice(variantName) : nullptr;
  if (!device || !device->GetPackage()) {
    error = TR("Package variant %1 does not exist!").arg(variantName);
    return false;
  }
  device->ChangeName(argument);
  SetCurrentVariant(argument);
  return true;
}

bool SwitchVariant::Execute()
{
  variantName = ToUpperAscii(variantName);
  const oDevice* device = deviceSet ? deviceSet->FindDevice(variantName) : nullptr;
  if (!device)
    return true;
  SetCurrentVariant(variantName);
  cDrawingSettings* settings = deviceSet->GetDrawingSettings();
  if (settings && !settings->currentTechnology.isEmpty() && !device->HasTechnology(settings->currentTechnology))
    settings->currentTechnology.clear();
  return true;
}

bool UpdateVariant::Execute()
{
  variantName = ToUpperAscii(variantName);
  oDevice* device = deviceSet ? deviceSet->FindDevice(variantName) : nullptr;
  if (!device || !device->GetPackage()) {
    error = TR("Package variant %1 does not exist!").arg(variantName);
    return false;
  }
  VariantOperations::tResolved resolved = VariantOperations::Resolve(VariantOperations::LibraryOf(editor), argument);
  if (!VariantOperations::Complete(resolved, argument, error))
    return false;
  if (!device->CanSwitchPackage(resolved.package))
    return true;
  QList<oPackage3d*> packages3d;
  if (resolved.package3d)
    packages3d << resolved.package3d;
  ModifyObjectUndoable(device, [device, packages3d] { device->SetPackages3d(packages3d); });
  return true;
}

bool cCreateVariant::Execute()
{
  variantName = ToUpperAscii(variantName);
  if (!deviceSet) {
    error = TR("Package variant %1 does not exist!").arg(variantName);
    return false;
  }
  VariantOperations::tResolved resolved = VariantOperations::Resolve(VariantOperations::LibraryOf(editor), argument);
  if (!VariantOperations::Complete(resolved, argument, error))
    return false;
  oDevice* device = deviceSet->FindDevice(variantName);
  if (!device) {
    device = new oDevice;
    device->SetName(variantName);
    device->AssignPackage(resolved.package);
    deviceSet->Add(device);
  } else if (!device->GetPackage()) {
    oPackage* package = resolved.package;
    ModifyObjectUndoable(device, [device, package] { device->AssignPackage(package); });
  } else if (!device->CanSwitchPackage(resolved.package)) {
    return true;
  }
  QList<oPackage3d*> packages3d;
  if (resolved.package3d)
    packages3d << resolved.package3d;
  ModifyObjectUndoable(device, [device, packages3d] { device->SetPackages3d(packages3d); });
  SetCurrentVariant(variantName);
  return true;
}

// ---- exports ----

const char* const ExportKindNames[] = {"Script", "Directory", "Netlist", "SpiceNetList", "Partlist",
                                       "Pinlist", "NetScript", "Image", nullptr};

bool FindExportKind(const QString& text, int& kind)
{
  const int found = FindStringInTablePrefix(ExportKindNames, text);
  if (found < 0)
    return false;
  kind = found;
  return true;
}

void WriteExportHeader(std::FILE* file, const char* title, const QString& sourceFileName, const char* prefix)
{
  const QByteArray name = sourceFileName.toLocal8Bit();
  const QByteArray when = FormatDateTime(0).toLocal8Bit();
  const QByteArray banner = GetProgramBanner().toLocal8Bit();
  std::fprintf(file, "%s%s\n", prefix, title);
  std::fprintf(file, "%s\n", prefix);
  std::fprintf(file, "%sExported from %s at %s\n", prefix, name.constData(), when.constData());
  std::fprintf(file, "%s\n", prefix);
  std::fprintf(file, "%s%s\n", prefix, banner.constData());
  std::fprintf(file, "%s\n", prefix);
}
