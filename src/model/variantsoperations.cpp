/*
 * Changes the package variants of a device set: variants are looked up by upper-case name, and a
 * request that can't be met leaves its reason in error. UpdateVariant turns its package text into
 * pointers through Resolve and Complete. cCreateVariant::Execute picks a route by the form of the
 * text, and the routes meet in CreateForPackage, which fills or adds one variant. The creating
 * steps return nothing: they pass results on through argument, variantName, error and
 * failedSilently, so these must be right before the next step is called. The export helpers at the
 * end stand apart from all this.
 */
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
#include "application/kelvoapp.h"
#include "dialogs/u_dialog.h"
#include "library/lbrupdate.h"
#include "library/lbrtoc.h"
#include "library/u_lbr.h"
#include "model/drawfile.h"
#include "webapi/contentserver.h"

#include <QNetworkReply>

#include <memory>

namespace VariantOperations {

// The package and 3D package a package text names in the library.
struct tResolved {
  oPackage* package = nullptr;
  oPackage3d* package3d = nullptr;
  // Set when the text used a 3D form (URN or .p3d), even if nothing was found. Complete then has
  // to derive the package from package3d; for a plain name package3d may be filled too, but the
  // package is already known.
  bool fromPackage3d = false;
};

// Rewrites text in place to the name it looked up, upper case and without extension, so the
// caller's messages show that name. A null library gives an empty result and leaves text alone.
tResolved Resolve(const oLibrary* library, QString& text)
{
  tResolved result;
  if (!library)
    return result;
  const QString extension = GetFileExtension(text);
  auto is = [&](const char* wanted) { return ComparePaths(extension, QLatin1String(wanted)) == 0; };
  // Tested first, so a URN keeps its case and nothing at its end is cut off as an extension.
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
      // A plain name brings a 3D package along only when the pairing is one to one: a single 3D
      // package for this package, holding no other package. With two 3D packages to choose from,
      // package3d stays null.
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
    // The count was checked to be exactly one, so First() is the only candidate.
    resolved.package = resolved.package3d->GetPackages().first();
  }
  // Also catches a URN or .p3d name that was not found: the block above is skipped then and
  // package is still null.
  if (!resolved.package) {
    error = TR("'%1' doesn't specify a valid package.").arg(text);
    return false;
  }
  return true;
}

// Null when there is no editor or no root object; Resolve accepts that and finds nothing.
const oLibrary* LibraryOf(const oDrawing* editor)
{
  const oAny* root = editor ? editor->GetRootObject() : nullptr;
  return root ? root->ToLibrary() : nullptr;
}

} // namespace VariantOperations

cVariantOperation::cVariantOperation(oDrawing* editor, const QString& variantName, const QString& argument)
    : iVariantStrategy(variantName, argument), editor(editor)
{
  // The device set is taken once, at construction, and Execute does not ask the editor again.
  // Without an editor it stays null unless a derived constructor sets it.
  deviceSet = editor ? editor->GetCurrentDeviceSet() : nullptr;
}

// Writes straight to the settings, with no undo step and no check that a variant of this name
// exists. Does nothing without a device set or settings.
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
  // The base constructor got no editor and left this null, so it has to be set here. Until
  // SetNames is called the list is empty and Execute succeeds without doing anything.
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
  // Answering no counts as success, so Execute goes on to the next name in the list.
  if (confirm && ShowMessage(mkWarning | mbYes | mbNo, TR("Delete package variant %1?").arg(name)) != mbYes)
    return true;
  deviceSet->RemoveChild(device, true);
  // A device set always keeps a package variant.
  if (deviceSet->GetDevices().IsEmpty())
    deviceSet->Add(new oDevice);
  // A single remaining variant becomes the current one, whether it is the survivor of two or the
  // one just added to an emptied set.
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
  // A variant without a package is treated as if it did not exist.
  if (!device || !device->GetPackage()) {
    error = TR("Package variant %1 does not exist!").arg(variantName);
    return false;
  }
  device->ChangeName(argument);
  // The renamed variant becomes current, whichever was current before.
  SetCurrentVariant(argument);
  return true;
}

bool SwitchVariant::Execute()
{
  variantName = ToUpperAscii(variantName);
  const oDevice* device = deviceSet ? deviceSet->FindDevice(variantName) : nullptr;
  // An unknown name is no failure: the current variant and technology stay as they were and no
  // error is set.
  if (!device)
    return true;
  SetCurrentVariant(variantName);
  cDrawingSettings* settings = deviceSet->GetDrawingSettings();
  // The current technology must be one the new variant has, so it is cleared when the variant
  // lacks it. deviceSet can't be null here, because the device was found through it.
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
  // Resolve cleans argument up, so Complete's messages quote the cleaned name.
  VariantOperations::tResolved resolved = VariantOperations::Resolve(VariantOperations::LibraryOf(editor), argument);
  if (!VariantOperations::Complete(resolved, argument, error))
    return false;
  // A refused pairing of the pads is no failure: the variant stays as it was.
  if (!device->ChangePackage(resolved.package))
    return true;
  // Replaces the variant's whole 3D list. When the text gave no 3D package the list is empty, so a
  // 3D package of the former footprint does not stay behind. This runs only after ChangePackage
  // has accepted the new package.
  QList<oPackage3d*> packages3d;
  if (resolved.package3d)
    packages3d << resolved.package3d;
  ModifyObjectUndoable(device, [device, packages3d] { device->SetPackages3d(packages3d); });
  return true;
}

// ---- creating ----

namespace VariantOperations {

// The wanted extension includes its dot, as in ".pac".
bool HasExtension(const QString& text, const char* extension)
{
  const QString found = GetFileExtension(text);
  return !found.isEmpty() && ComparePaths(found, QLatin1String(extension)) == 0;
}

} // namespace VariantOperations

oLibrary* cCreateVariant::EditedLibrary() const
{
  return editor ? editor->GetLibrary() : nullptr;
}

bool cCreateVariant::Execute()
{
  using VariantOperations::HasExtension;
  failedSilently = false;
  // Variant names are upper case wherever they were typed.
  variantName = ToUpperAscii(variantName);
  oLibrary* library = EditedLibrary();
  // The creating steps use deviceSet, the edited library and editor without checking them again,
  // so they rely on this test having passed.
  if (!deviceSet || !library) {
    error = TR("Can't find package: %1").arg(argument);
    return false;
  }
  // A package of the library itself may hold "@" in its name (the clash rule of the
  // library makes such names): the whole word names it before "@" names a library.
  if (argument.contains(QLatin1Char('@')) && library->FindPackage(ToUpperAscii(argument))) {
    CreateFromPackageName(library, nullptr);
  } else if (argument.contains(QLatin1Char('@'))) {
    // Comes before the URN and extension tests because those forms may stand in front of the "@":
    // in "SO8.pac@PARTS" the extension belongs to the left part, which is examined after the
    // split.
    CreateFromOtherLibrary();
  } else if (IsUrn(argument)) {
    CreateFromUrn();
  } else if (HasExtension(argument, ".p3d")) {
    argument = ToUpperAscii(StripFileExtension(argument));
    // No copy is needed, since the 3D package is already in the edited library. A null result is
    // reported by the called step, with the shortened argument in its message.
    CreateFrom3dPackage(library->FindPackage3d(argument), false);
  } else if (HasExtension(argument, ".pac") || HasExtension(argument, ".fpt")) {
    argument = ToUpperAscii(StripFileExtension(argument));
    CreateForPackage(nullptr, library->FindPackage(argument), nullptr);
  } else {
    CreateFromPackageName(library, nullptr);
  }
  // A step that told the user itself made nothing: that is no success either.
  return error.isEmpty() && !failedSilently;
}

// Reads the name from argument, not from a parameter. source is null for the edited library and
// otherwise the drawing that holds library, which CreateForPackage needs to copy the package and
// its layers.
void cCreateVariant::CreateFromPackageName(oLibrary* library, oDrawing* source)
{
  argument = ToUpperAscii(argument);
  oPackage* package = library->FindPackage(argument);
  if (!package) {
    error = TR("Can't find package: %1").arg(argument);
    return;
  }
  const QList<oPackage3d*> made = library->GetPackages3dOfPackage(package);
  if (made.size() == 1 && made.first()->GetPackages().size() == 1) {
    // With a single 3D package the copy goes through MapPackage3d instead of source; comparing the
    // libraries tells whether a copy is needed at all.
    CreateFrom3dPackage(made.first(), library != EditedLibrary());
    return;
  }
  CreateForPackage(source, package, nullptr);
}

void cCreateVariant::CreateFrom3dPackage(oPackage3d* package3d, bool copy)
{
  if (!package3d) {
    error = TR("Can't find 3D package: %1").arg(argument);
    return;
  }
  if (copy) {
    // From here on package3d is the edited library's own, and so are the packages taken from it.
    // That is why CreateForPackage gets a null source below.
    package3d = EditedLibrary()->MapPackage3d(package3d, 1, 1, nullptr);
    if (!package3d) {
      error = TR("Error copying 3D package to library.");
      return;
    }
  }
  // Kept apart because variantName is overwritten for each package: CreateForPackage takes the
  // name from there.
  const QString base = variantName;
  int n = 0;
  // A copy: making the variants must not change the list walked.
  const QList<oPackage*> packages = package3d->GetPackages();
  for (oPackage* package : packages) {
    for (;;) {
      // n runs on across the packages, so no number is tried twice. With base "A", three packages
      // and an existing A2 that has a package, the names are A, A3 and A4. A package that fails
      // still uses up its number. A variant without a package does not block its name, as
      // CreateForPackage refills or removes it.
      ++n;
      variantName = n == 1 ? base : base + QString::number(n);
      const oDevice* taken = deviceSet->FindDevice(variantName);
      if (!taken || !taken->GetPackage())
        break;
    }
    // One package that fails leaves its error; the others still get their variants.
    CreateForPackage(nullptr, package, package3d);
  }
}

void cCreateVariant::CreateForPackage(oDrawing* source, oPackage* package, oPackage3d* package3d)
{
  if (!package) {
    error = TR("Can't find package: %1").arg(argument);
    return;
  }
  const int pins = deviceSet->GetPinCount();
  // Equal counts pass: 8 pins fit 8 pads, 9 do not. Testing before the copy keeps a package that
  // can't be used out of the edited library.
  if (pins > package->CountContacts()) {
    error = TR("Footprint %1 doesn't have enough pads for\nall %2 pins of device %3")
                .arg(package->GetName())
                .arg(pins)
                .arg(deviceSet->GetName());
    return;
  }
  if (source) {
    tUpdateOptions options;
    options.SetInteractive(true);
    oPackage* copy = EditedLibrary()->MapPackage(package, options, nullptr);
    if (!copy) {
      // error stays empty here, so this flag is what makes Execute answer false.
      failedSilently = true;
      return;
    }
    editor->MergeLayers(source->GetRootObject());
    package = copy;
  }
  // Variants without a package are placeholders: the first is kept to be filled below and the
  // others are removed, so none is left beside the new variant.
  oDevice* kept = nullptr;
  for (oDevice* device : LibraryLists::Of<oDevice>(deviceSet->GetDevices())) {
    if (device->GetPackage())
      continue;
    if (!kept)
      kept = device;
    else
      deviceSet->RemoveChild(device, true);
  }
  const QString name = variantName;
  if (kept) {
    editor->ModifyObject(kept, [kept, name, package, package3d] {
      kept->SetName(name);
      kept->AssignPackage(package);
      // Adds to the 3D packages the placeholder already has instead of replacing them.
      if (package3d)
        kept->SetPackages3d(kept->GetPackages3d() + QList<oPackage3d*>{package3d});
    });
  } else {
    auto* device = new oDevice;
    device->SetName(name);
    device->AssignPackage(package);
    if (package3d)
      device->SetPackages3d({package3d});
    deviceSet->Add(device);
  }
  // When a 3D package yields several variants, the last one made ends up current.
  SetCurrentVariant(name);
}

void cCreateVariant::CreateFromOtherLibrary()
{
  using VariantOperations::HasExtension;
  // The first "@" splits the text: "SO8.pac@PARTS" gives the object "SO8.pac" and the library
  // "PARTS". Any further "@" stays in the library name.
  const int at = argument.indexOf(QLatin1Char('@'));
  QString object = argument.left(at);
  const QString libraryName = argument.mid(at + 1);
  const bool packageForm = HasExtension(object, ".pac") || HasExtension(object, ".fpt");
  const bool form3d = HasExtension(object, ".p3d");
  if (packageForm || form3d)
    object = StripFileExtension(object);
  // A URN keeps its case; other names are looked up in upper case.
  const bool urn = IsUrn(object);
  if (!urn)
    object = ToUpperAscii(object);
  if (object.isEmpty()) {
    error = TR("Missing name of package to copy!");
    return;
  }
  if (libraryName.isEmpty()) {
    error = TR("Missing name of library to copy from!");
    return;
  }
  cLibraryUniqueIdentifier location;
  const QList<cLibraryUniqueIdentifier> found = cLbrToc::Instance().FindLibraries(libraryName, false, true);
  if (PickLibrary(found, nullptr, QStringLiteral("Select Library"),
                  QStringLiteral("There are multiple libraries named %1!\nPick one.").arg(libraryName),
                  location) != 1) {
    error = TR("Can't find library %1").arg(libraryName);
    return;
  }
  const QString path = GetLocationFilePath(location);
  // The packages found below point into this drawing, so it must live until they have been copied
  // into the edited library. It is freed when the function returns.
  std::unique_ptr<oDrawing> other(path.isEmpty() ? nullptr : Application::OpenDrawingFile(path, 1, 0));
  oLibrary* library = other ? other->GetLibrary() : nullptr;
  if (!library) {
    error = TR("Error loading library.");
    return;
  }
  if (packageForm)
    CreateForPackage(other.get(), library->FindPackage(object), nullptr);
  else if (form3d)
    CreateFrom3dPackage(library->FindPackage3d(object), true);
  else if (urn)
    CreateFrom3dPackage(library->FindPackage3dByUrn(object, true), true);
  else {
    // CreateFromPackageName looks up argument, which still holds the whole text with "@" and the
    // library. The other branches pass the found object directly, so their messages quote the full
    // text.
    argument = object;
    CreateFromPackageName(library, other.get());
  }
}

void cCreateVariant::CreateFromUrn()
{
  // A 3D package the library already holds is used as it is, without a download.
  if (oPackage3d* held = EditedLibrary()->FindPackage3dByUrn(argument, true)) {
    CreateFrom3dPackage(held, false);
    return;
  }
  QNetworkReply* reply = cContentServer::Instance().ExportPackage(SplitAssetIdFromUrn(argument), GetUrnVersion(argument));
  cLoadingDialog loading(window, QStringLiteral("Downloading package..."));
  // Connected before accept on purpose: Qt calls slots in the order they were connected, so the
  // variants are made while the dialog is still open.
  QObject::connect(reply, &QNetworkReply::finished, &loading, [this, reply] { OnPackageDownloaded(reply); },
                   Qt::DirectConnection);
  QObject::connect(reply, &QNetworkReply::finished, &loading, &QDialog::accept);
  // Cancelling aborts the reply, which makes it emit finished; the handler above then reports the
  // error like any other failed download.
  QObject::connect(&loading, &QDialog::rejected, reply, &QNetworkReply::abort);
  loading.Execute();
  // Closed some other way than by the reply: the download must not outlive the dialog.
  QObject::disconnect(reply, nullptr, &loading, nullptr);
  // The connections are gone, so this abort no longer reaches the handler and it is called by
  // hand. The test of failedSilently and error avoids reporting a second failure.
  if (!reply->isFinished()) {
    reply->abort();
    if (!failedSilently && error.isEmpty())
      OnPackageDownloaded(reply);
  }
  reply->deleteLater();
}

void cCreateVariant::OnPackageDownloaded(QNetworkReply* reply)
{
  if (reply->error() != QNetworkReply::NoError) {
    // Shown at once and not stored in error; failedSilently tells Execute that nothing was made.
    ShowError(TR("Error retrieving package '%1': %2").arg(argument, reply->errorString()));
    failedSilently = true;
    return;
  }
  QString report;
  // Owns the downloaded library until the function returns. The 3D package is mapped into the
  // edited library before that, and only the mapped one is passed on.
  std::unique_ptr<oDrawing> downloaded(
      LoadDrawingFromXml(QStringLiteral("library.lbr"), QString::fromUtf8(reply->readAll()), &report));
  oLibrary* library = downloaded ? downloaded->GetLibrary() : nullptr;
  if (!library) {
    error = TR("Error opening 3D package file. ") + report;
    return;
  }
  oPackage3d* package3d = library->FindPackage3dByUrn(argument, true);
  if (!package3d) {
    error = TR("Can't find 3D package %1").arg(argument);
    return;
  }
  oPackage3d* mapped = EditedLibrary()->MapPackage3d(package3d, 1, 1, nullptr);
  if (!mapped) {
    error = TR("Error adding 3D package %1 to library.").arg(argument);
    return;
  }
  CreateFrom3dPackage(mapped, false);
}

// ---- exports ----

const char* const ExportKindNames[] = {"Script", "Directory", "Netlist", "SpiceNetList", "Partlist",
                                       "Pinlist", "NetScript", "Image", nullptr};

bool FindExportKind(const QString& text, int& kind)
{
  // The position in the table is the kind, so "Partlist" gives 4; reordering the names would
  // change what the numbers mean. The closing nullptr marks the end of the table.
  const int found = FindStringInTablePrefix(ExportKindNames, text);
  if (found < 0)
    return false;
  kind = found;
  return true;
}

void WriteExportHeader(std::FILE* file, const char* title, const QString& sourceFileName, const char* prefix)
{
  // The converted texts are held in variables because constData() points into them and they must
  // outlive the fprintf calls.
  const QByteArray name = sourceFileName.toLocal8Bit();
  const QByteArray when = FormatDateTime(0).toLocal8Bit();
  const QByteArray banner = GetProgramBanner().toLocal8Bit();
  // The prefix starts all six lines, the empty ones too, so a reader of the file can skip the
  // header as comments. Names go through %s, so a percent sign in a file name is printed
  // unchanged.
  std::fprintf(file, "%s%s\n", prefix, title);
  std::fprintf(file, "%s\n", prefix);
  std::fprintf(file, "%sExported from %s at %s\n", prefix, name.constData(), when.constData());
  std::fprintf(file, "%s\n", prefix);
  std::fprintf(file, "%s%s\n", prefix, banner.constData());
  std::fprintf(file, "%s\n", prefix);
}
