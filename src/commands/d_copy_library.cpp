// COPY's library forms: library objects of another library, or of the library being
// edited, into the library open in the editor; a 3D package fetched from the content
// server by its URN; and the footprint, 3D package, symbol or device set of a board
// element or a schematic part into the library of an open library editor.
#include "commands/d_copy.h"

#include "application/kelvoapp.h"
#include "commands/undo.h"
#include "editor/basewindow.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "library/lbrupdate.h"
#include "library/lbrtoc.h"
#include "library/u_lbr.h"
#include "messages.h"
#include "model/drawfile.h"
#include "model/namecheck.h"
#include "model/o_board.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_pad.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "dialogs/u_dialog.h"
#include "texttools.h"
#include "UI/ControlPanel/u_panel.h"
#include "urns.h"
#include "webapi/contentserver.h"

#include <QHash>
#include <QNetworkReply>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

namespace CopyLibrary {

// Answers null for a null drawing, for one without a root object and for one whose root isn't a
// library, so callers can test the result alone.
oLibrary* LibraryOf(const oDrawing* drawing)
{
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  return root ? root->ToLibrary() : nullptr;
}

// The first open main window whose drawing is a library.
cEditorWindow* FindLibraryEditorWindow()
{
  for (cBaseWindow* window : cBaseWindow::GetWindowList())
    if (auto* editor = qobject_cast<cEditorWindow*>(window))
      if (LibraryOf(editor->GetDrawing()))
        return editor;
  return nullptr;
}

// Copies the pointers out first, so the loops that map a device set's parts into a library don't
// walk a live list.
std::vector<oAny*> ListEntries(const cObjectList& list)
{
  std::vector<oAny*> entries;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    entries.push_back(object);
  return entries;
}

// The name without the extension when it ends in one of them (letter case ignored).
QString WithoutExtension(const QString& name, std::initializer_list<const char*> extensions)
{
  // The extension is compared with its dot and in lower case, because destination names arrive in
  // capitals: "R2.SYM" with ".sym" becomes "R2", while "R2.FPT" stays whole there.
  const QString extension = GetFileExtension(name).toLower();
  for (const char* candidate : extensions)
    if (extension == QLatin1String(candidate))
      return StripFileExtension(name);
  return name;
}

// Asks for another name while the library has an object of the name; a null text
// when the user gave up.
template <class tFind>
QString AskFreeName(QString name, const QString& title, const QString& label, tFind exists)
{
  // Every name the user types is tested again, so the loop ends with a free name or with a
  // cancelled prompt. Callers must test for a null text, not for an empty one, to notice the
  // cancel.
  while (exists(name)) {
    cStringDialog prompt(nullptr, title, QString(label).arg(name), name, -1, cObjectNameValidator::Instance());
    if (!prompt.Execute(QPoint(-1, -1)))
      return QString();
    name = prompt.GetText();
  }
  return name;
}

} // namespace CopyLibrary

using namespace CopyLibrary;

// Does the copying that needs no placing. An empty object name means that the command worked with
// clicks on the drawing and has nothing left to do. The keyword is checked first: WordParameter
// sets it outside libraries only, so a library always goes on to CopyByLibraryName.
void cCmdCopy::Finish()
{
  if (m_objectName.isEmpty())
    return;
  oDrawing* drawing = GetDrawing();
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  if (!root)
    return;
  if (!m_keyword.isEmpty()) {
    CopyFromDrawing();
    return;
  }
  if (root->ToLibrary())
    CopyByLibraryName();
}

void cCmdCopy::CopyFromDrawing()
{
  oDrawing* drawing = GetDrawing();
  oAny* root = drawing->GetRootObject();
  const QString keyword = m_keyword;
  // Boards and schematics offer different things: a board has footprints, 3D packages and, through
  // its schematic, device sets; a schematic has symbols and device sets. A keyword that names a
  // kind the window can't supply gets an error, and an unknown keyword ends the copy without a
  // message.
  if (!root->ToSchematic()) {
    oBoard* board = root->ToBoard();
    if (!board)
      return;
    if (keyword == QLatin1String("SYMBOL")) {
      Error(TR("Copying %1 not supported in this window!").arg(keyword.toLower()));
      return;
    }
    if (keyword != QLatin1String("FOOTPRINT") && keyword != QLatin1String("PACKAGE") &&
        keyword != QLatin1String("DEVICE"))
      return;
    cEditorWindow* libraryWindow = FindLibraryEditorWindow();
    oDrawing* libraryDrawing = libraryWindow ? libraryWindow->GetDrawing() : nullptr;
    // Null when no library window is open, so one test covers the missing window as well.
    oLibrary* target = LibraryOf(libraryDrawing);
    if (!target) {
      ShowError(TR("Target library not found!"));
      return;
    }
    // The device set is reached through the part of the same name in the partner schematic, so
    // this keyword can't work without one.
    if (keyword == QLatin1String("DEVICE") && !drawing->GetPartner()) {
      Error(TR("Corresponding schematic window not found!"));
      return;
    }
    oElement* element = board->FindElement(m_objectName);
    if (!element) {
      ShowError(TR("Element %1 not found.").arg(m_objectName));
      return;
    }
    if (keyword == QLatin1String("FOOTPRINT")) {
      oPackage* footprint = element->GetPackage();
      if (!footprint) {
        ShowError(TR("Element %1 does not have footprint.").arg(m_objectName));
        return;
      }
      // The undo step belongs to the library's drawing, because that is the one being changed; the
      // board stays as it is. The copied object is opened before the step ends, since
      // OpenCopiedObject adds an event to the step while it is open.
      libraryDrawing->BeginUndoStep(GetCommandLine(QString()));
      // Passing the footprint's own name means that CopyFootprint has no need to rename the
      // board's footprint, even for a moment.
      const QString result = CopyFootprint(footprint, target, footprint->GetName());
      OpenCopiedObject(result, drawing, libraryDrawing);
      libraryDrawing->EndUndoStep(0);
    } else if (keyword == QLatin1String("PACKAGE")) {
      oPackage3d* package = element->GetPackage3d();
      if (!package) {
        ShowError(TR("Element %1 does not have any 3d package.").arg(m_objectName));
        return;
      }
      libraryDrawing->BeginUndoStep(GetCommandLine(QString()));
      // A 3D package isn't opened afterwards, so the lists of the editor windows are refreshed
      // here directly.
      target->MapPackage3d(package, 0, 0, nullptr);
      libraryDrawing->EndUndoStep(0);
      emit RefreshEditorWindowCoreLists();
    } else {
      oSchematic* schematic = drawing->GetPartner()->GetSchematic();
      oPart* part = schematic ? schematic->FindPart(m_objectName, true) : nullptr;
      oDeviceSet* set = part ? part->GetDeviceSet() : nullptr;
      if (!set) {
        ShowError(TR("Device for element %1 not found.").arg(m_objectName));
        return;
      }
      libraryDrawing->BeginUndoStep(GetCommandLine(QString()));
      const QString result = CopyDeviceSet(set, target);
      OpenCopiedObject(result, drawing, libraryDrawing);
      libraryDrawing->EndUndoStep(0);
    }
    return;
  }

  if (keyword == QLatin1String("FOOTPRINT") || keyword == QLatin1String("PACKAGE")) {
    Error(TR("Copying %1 not supported in this window!").arg(keyword.toLower()));
    return;
  }
  if (keyword != QLatin1String("SYMBOL") && keyword != QLatin1String("DEVICE"))
    return;
  cEditorWindow* libraryWindow = FindLibraryEditorWindow();
  oDrawing* libraryDrawing = libraryWindow ? libraryWindow->GetDrawing() : nullptr;
  oLibrary* target = LibraryOf(libraryDrawing);
  if (!target) {
    ShowError(TR("Target library not found!"));
    return;
  }
  // Only the sheet on view is searched, so a part that lies on another sheet isn't found.
  oSheet* sheet = drawing->GetCurrentSheet();
  QString lookupError;
  oAny* found = sheet ? sheet->FindObjectByName(m_objectName, lookupError) : nullptr;
  oInstance* instance = found ? found->ToInstance() : nullptr;
  if (!instance) {
    // The message from the search is preferred; the general one serves when the search gave none,
    // as when the name belongs to something other than a part.
    ShowError(lookupError.isEmpty() ? TR("Unknown part: %1").arg(m_objectName) : lookupError);
    return;
  }
  if (keyword == QLatin1String("SYMBOL")) {
    // The symbol comes from the gate of the instance that was found, so for a part with several
    // gates it depends on which instance the name leads to.
    oSymbol* symbol = instance->GetGate() ? instance->GetGate()->GetSymbol() : nullptr;
    if (!symbol) {
      ShowError(TR("Symbol for part %1 not found.").arg(m_objectName));
      return;
    }
    libraryDrawing->BeginUndoStep(GetCommandLine(QString()));
    const QString result = CopySymbol(symbol, target, symbol->GetName());
    OpenCopiedObject(result, drawing, libraryDrawing);
    libraryDrawing->EndUndoStep(0);
    return;
  }
  // Here the whole device set of the part is copied, with all its devices and gates, not just the
  // variant in use.
  oDeviceSet* set = instance->GetPart() ? instance->GetPart()->GetDeviceSet() : nullptr;
  if (!set) {
    ShowError(TR("Device for part %1 not found.").arg(m_objectName));
    return;
  }
  libraryDrawing->BeginUndoStep(GetCommandLine(QString()));
  const QString result = CopyDeviceSet(set, target);
  OpenCopiedObject(result, drawing, libraryDrawing);
  libraryDrawing->EndUndoStep(0);
}

// Splits the text at the first '@'. "r1.sym@rcl" gives the object R1.SYM and the library rcl;
// "r1.sym@" gives an empty library name, which stands for the library being edited. Without an '@'
// the text must be a URN, which is fetched from the content server.
void cCmdCopy::CopyByLibraryName()
{
  const int at = m_objectName.indexOf(QLatin1Char('@'));
  if (at < 0) {
    if (!IsUrn(m_objectName)) {
      Error(TR("Missing '@' in name of library object to copy!"));
      return;
    }
    RequestPackage3d();
    return;
  }
  QString name = m_objectName.left(at);
  const QString libraryName = m_objectName.mid(at + 1);
  // URNs keep their letter case; other names are raised to capitals. The library name stays as
  // typed in both cases.
  if (!IsUrn(name))
    name = ToUpperAscii(name);
  if (name.isEmpty()) {
    Error(TR("Missing name of library object to copy!"));
    return;
  }
  if (libraryName.isEmpty()) {
    // Source and target are the same library here, so CopyLibraryObject demands a destination name
    // for most kinds and refuses 3D packages.
    CopyLibraryObject(GetDrawing(), name, false, 0);
    return;
  }
  cLibraryUniqueIdentifier location;
  // The title and text of the choice stay as they are.
  if (PickLibrary(FindLibrariesByName(libraryName, false, false), editorWindow, QStringLiteral("Select Library"),
                  QStringLiteral("There are multiple libraries named %1!\nPick one.").arg(libraryName),
                  location) != 1)
    return;
  // The library file is open just for this copy and its drawing is deleted at the end of the
  // method, so CopyLibraryObject must be done with the source when it returns.
  std::unique_ptr<oDrawing> source(Application::OpenDrawingFile(GetLocationFilePath(location), 0, 0));
  if (source)
    CopyLibraryObject(source.get(), name, true, 0);
}

void cCmdCopy::RequestPackage3d()
{
  // Waits for the download in a modal dialog, which the reply's finished signal closes.
  QNetworkReply* reply =
      cContentServer::Instance().ExportPackage(SplitAssetIdFromUrn(m_objectName), GetUrnVersion(m_objectName));
  // The text stays as it is.
  cLoadingDialog waiting(editorWindow, QStringLiteral("Downloading 3D package..."));
  QPointer<cLoadingDialog> dialog(&waiting);
  // The dialog is the context of the connection, so the connection ends with the dialog and the
  // signal can't reach one that is gone.
  connect(reply, &QNetworkReply::finished, &waiting, [dialog] {
    if (dialog)
      dialog->accept();
  });
  // The first test skips the dialog for a reply that is already finished, because its signal won't
  // come again and nothing would close the dialog. The last test covers a reply that finishes just
  // as the user cancels: it is used, not aborted.
  if (!reply->isFinished() && !waiting.Execute(QPoint(-1, -1)) && !reply->isFinished()) {
    reply->abort();
    reply->deleteLater();
    return;
  }
  ReceiveDownloaded3dPackage(reply);
  // Deleted after use, since ReceiveDownloaded3dPackage still reads the data from it.
  reply->deleteLater();
}

void cCmdCopy::ReceiveDownloaded3dPackage(QNetworkReply* reply)
{
  if (reply->error() != QNetworkReply::NoError) {
    ShowError(TR("Error retrieving 3D package '%1': %2").arg(m_objectName, reply->errorString()));
    return;
  }
  const QString text = QString::fromUtf8(reply->readAll());
  // The answer is parsed as a library in memory; the file name is just a label for it. The drawing
  // lives until the end of this method, which covers the copying below.
  std::unique_ptr<oDrawing> downloaded(LoadDrawingFromXml(QStringLiteral("library.lbr"), text, nullptr));
  oLibrary* library = LibraryOf(downloaded.get());
  if (!library) {
    Error(TR("Error opening 3D package file."));
    return;
  }
  oPackage3d* package = library->FindPackage3dByUrn(m_objectName, false);
  if (!package) {
    Error(TR("3D package not found."));
    return;
  }
  // The package is handed on by name, with the extension added so that the lookup considers 3D
  // packages alone and a namesake of another kind can't make it ambiguous.
  CopyLibraryObject(downloaded.get(), package->GetName() + QStringLiteral(".p3d"), true, 1);
}

void cCmdCopy::CopyLibraryObject(oDrawing* source, const QString& name, bool fromOtherLibrary, int mapperFlag)
{
  oLibrary* library = LibraryOf(source);
  oDrawing* drawing = GetDrawing();
  oLibrary* current = LibraryOf(drawing);
  if (!library || !current)
    return;
  // A known extension picks one kind and is cut off before the lookup. Without one, a URN finds a
  // 3D package and any other name is looked up whole among all four kinds, so a dot inside a name
  // does no harm.
  const QString extension = GetFileExtension(name).toLower();
  const QString bare = StripFileExtension(name);
  oDeviceSet* deviceSet = nullptr;
  oPackage* footprint = nullptr;
  oPackage3d* package3d = nullptr;
  oSymbol* symbol = nullptr;
  if (extension == QLatin1String(".dev"))
    deviceSet = library->FindDeviceSet(bare);
  else if (extension == QLatin1String(".pac") || extension == QLatin1String(".fpt"))
    footprint = library->FindPackage(bare);
  else if (extension == QLatin1String(".p3d"))
    package3d = library->FindPackage3d(bare);
  else if (extension == QLatin1String(".sym"))
    symbol = library->FindSymbol(bare);
  else if (IsUrn(name))
    package3d = library->FindPackage3dByUrn(name, false);
  else {
    deviceSet = library->FindDeviceSet(name);
    footprint = library->FindPackage(name);
    package3d = library->FindPackage3d(name);
    symbol = library->FindSymbol(name);
  }
  // A name without extension may match several kinds: if R1 is both a symbol and a footprint the
  // count is 2, and the user has to add an extension.
  const int kinds = int(deviceSet != nullptr) + int(footprint != nullptr) + int(package3d != nullptr) +
                    int(symbol != nullptr);
  if (kinds > 1) {
    Error(TR("Ambiguous library object name '%1'.\nPlease use extension '.dev', '.fpt', '.p3d', or '.sym' to "
             "specify which one to use.")
              .arg(m_objectName));
    return;
  }
  if (kinds == 0) {
    Error(TR("Library object %1 not found!").arg(name));
    return;
  }

  // From here on no branch returns early. Errors and cancelled prompts fall through with an empty
  // result, so that EndUndoStep at the end is reached on every way.
  drawing->BeginUndoStep(GetCommandLine(QString()));
  QString result;
  if (deviceSet) {
    result = CopyDeviceSet(deviceSet, current);
  } else if (footprint) {
    QString destination = WithoutExtension(m_destinationName, {".pac", ".fpt"});
    // From another library an empty destination is fine, as CopyFootprint then keeps the old name.
    // Within one library the copy needs a name of its own.
    if (fromOtherLibrary) {
      result = CopyFootprint(footprint, current, destination);
    } else if (destination.isEmpty()) {
      Error(TR("No destination name!"));
    } else {
      destination = AskFreeName(destination, TR("Copy Footprint"),
                                TR("A footprint with the name %1 already exists.\nPlease enter a new name"),
                                [current](const QString& text) { return current->FindPackage(text) != nullptr; });
      if (!destination.isNull()) {
        oLibraryAsset* copy = footprint->DetachedCopy();
        current->Add(copy);
        copy->SetName(destination);
        result = destination + QStringLiteral(".fpt");
      }
    }
  } else if (package3d) {
    const QString destination = WithoutExtension(m_destinationName, {".p3d"});
    if (!fromOtherLibrary) {
      // The result stays empty for 3D packages in either case, so nothing is opened for them; a
      // successful mapping refreshes the lists itself.
      Error(TR("Can't copy 3D packages within a library."));
    } else if (oPackage3d* mapped = current->MapPackage3d(package3d, mapperFlag, 0, nullptr)) {
      if (!destination.isEmpty())
        mapped->SetName(destination);
      emit RefreshEditorWindowCoreLists();
    }
  } else {
    QString destination = WithoutExtension(m_destinationName, {".sym"});
    // Within the same library the destination is left empty here, and CopySymbol then reports the
    // missing name.
    if (fromOtherLibrary && destination.isEmpty())
      destination = symbol->GetName();
    result = CopySymbol(symbol, current, destination);
  }
  if (!result.isEmpty())
    emit RefreshEditorWindowCoreLists();
  OpenCopiedObject(result, source, drawing);
  drawing->EndUndoStep(0);
}

// Copies what the device set refers to before the set itself: footprints, then 3D packages, then
// symbols, each recorded as a pair of source and target object. The new set is then built with the
// target's objects in place of the source's.
QString cCmdCopy::CopyDeviceSet(oDeviceSet* deviceSet, oLibrary* target)
{
  m_destinationName = WithoutExtension(m_destinationName, {".dev"});
  QString newName = m_destinationName.isEmpty() ? deviceSet->GetName() : m_destinationName;
  // The name is settled before anything is copied, so giving up at the prompt leaves the target
  // unchanged.
  newName = AskFreeName(newName, TR("Copy Device Set"),
                        TR("A device set with the name %1 already exists.\nPlease enter a new name"),
                        [target](const QString& text) { return target->FindDeviceSet(text) != nullptr; });
  if (newName.isNull())
    return QString();

  QHash<const oPackage*, oPackage*> footprints;
  QHash<const oPackage3d*, oPackage3d*> packages3d;
  QHash<const oSymbol*, oSymbol*> symbols;
  tUpdateOptions options;
  options.SetInteractive(true);
  for (oAny* entry : ListEntries(deviceSet->GetDevices())) {
    oDevice* device = entry->ToDevice();
    oPackage* footprint = device->GetPackage();
    // Several devices may share a footprint; it is mapped once and the recorded result serves them
    // all. Devices without a package are skipped.
    if (!footprint || footprints.contains(footprint))
      continue;
    oPackage* mapped = target->MapPackage(footprint, options, nullptr);
    // A refusal keeps what was copied so far, inside the step.
    if (!mapped)
      return QString();
    footprints.insert(footprint, mapped);
  }
  for (oAny* entry : ListEntries(deviceSet->GetDevices()))
    for (oPackage3d* package : entry->ToDevice()->GetPackages3d()) {
      if (packages3d.contains(package))
        continue;
      oPackage3d* mapped = target->MapPackage3d(package, 0, 0, nullptr);
      if (!mapped)
        return QString();
      packages3d.insert(package, mapped);
    }
  for (oAny* entry : ListEntries(deviceSet->GetGates())) {
    oSymbol* symbol = entry->ToGate()->GetSymbol();
    // Gates that share a symbol get the same target symbol, because the first answer is kept.
    if (!symbol || symbols.contains(symbol))
      continue;
    symbols.insert(symbol, MapSymbolForCopy(symbol, target));
  }
  oDeviceSet* copy = target->CopyInDetachedDeviceSet(deviceSet, symbols, footprints, packages3d);
  if (!copy)
    return QString();
  if (copy->GetName() != newName)
    copy->SetName(newName);
  return newName + QStringLiteral(".dev");
}

// Tries three ways in turn: an equal symbol of the same name, an equal symbol of another name, and
// a new copy. The user isn't asked, unlike in CopySymbol, because the symbol is just a part of the
// set being copied. If the name is free in the target, the copy is made at once, without a search.
oSymbol* cCmdCopy::MapSymbolForCopy(oSymbol* symbol, oLibrary* target)
{
  const QString name = symbol->GetName();
  oSymbol* namesake = target->FindSymbol(name);
  if (namesake && namesake->Equals(symbol))
    return namesake;
  if (namesake) {
    // The same drawing may be there under another name.
    for (oSymbol* candidate : target->GetSymbols()) {
      // The source symbol borrows the candidate's name for the comparison, so that a different
      // name alone doesn't make them unequal. Its own name must be back before the method can
      // return, which is why it is restored ahead of the test of the result.
      symbol->SetName(candidate->GetName());
      const bool equal = candidate->Equals(symbol);
      symbol->SetName(name);
      if (equal)
        return candidate;
    }
  }
  QString free = name;
  // Adds a number until the name is free: with R and R-1 taken, the copy becomes R-2. Without a
  // namesake the loop doesn't run and the name stays.
  for (int n = 1; namesake && n <= 65534; ++n) {
    free = QStringLiteral("%1-%2").arg(name).arg(n);
    if (!target->FindSymbol(free))
      break;
  }
  oLibraryAsset* copy = symbol->DetachedCopy();
  target->Add(copy);
  copy->SetName(free);
  return copy->ToSymbol();
}

// The new name is given by renaming the source footprint while MapPackage runs, and the old name
// is put back whatever the outcome. An empty new name, or one equal to the old, leaves the source
// untouched.
QString cCmdCopy::CopyFootprint(oPackage* footprint, oLibrary* target, const QString& newName)
{
  const QString oldName = footprint->GetName();
  const bool renamed = !newName.isEmpty() && newName != oldName;
  if (renamed)
    footprint->SetName(newName);
  tUpdateOptions options;
  options.SetInteractive(true);
  oPackage* mapped = target->MapPackage(footprint, options, nullptr);
  if (renamed)
    footprint->SetName(oldName);
  // The name is read from the mapped footprint, which is the object that has to be opened
  // afterwards.
  return mapped ? mapped->GetName() + QStringLiteral(".fpt") : QString();
}

// Makes a new symbol even if the target has an equal one, and asks for another name when the
// wanted one is taken.
QString cCmdCopy::CopySymbol(oSymbol* symbol, oLibrary* target, const QString& newName)
{
  if (newName.isEmpty()) {
    Error(TR("No destination name!"));
    return QString();
  }
  const QString name =
      AskFreeName(newName, TR("Copy Symbol"), TR("A symbol with the name %1 already exists.\nPlease enter a new name"),
                  [target](const QString& text) { return target->FindSymbol(text) != nullptr; });
  if (name.isNull())
    return QString();
  oLibraryAsset* copy = symbol->DetachedCopy();
  target->Add(copy);
  copy->SetName(name);
  return name + QStringLiteral(".sym");
}

void cCmdCopy::OpenCopiedObject(const QString& result, oDrawing* source, oDrawing* target)
{
  if (result.isEmpty() || !target)
    return;
  // The layers of the source drawing are merged into the target, since the copied object may use
  // layers that the library lacks.
  if (source && source->GetRootObject())
    target->MergeLayers(source->GetRootObject());
  // Opening an object clears the library editor's undo history, and the copy's step is
  // still open: the steps of the object shown before end their reach, while the copy
  // stays one step whose undo shows that object again.
  cUndoHandler* log = target->GetWindowUndoHandler();
  const oAny* root = target->GetRootObject();
  oAny* shown = target->GetCurrentObject();
  // The former lock state is remembered and put back, not simply cleared, so a log that was locked
  // before stays locked.
  const bool locked = log && log->IsLocked();
  if (log)
    log->SetLocked(true);
  // The extension in the result, such as ".sym" or ".dev", tells which kind of object to open.
  OpenFileWindow(cControlPanel::Instance(), result);
  if (!log)
    return;
  log->SetLocked(locked);
  oAny* opened = target->GetCurrentObject();
  // The history is left alone when the editor still shows the same object, or when the drawing has
  // another root now, because the remembered object would then not belong to it.
  if (opened == shown || !root || target->GetRootObject() != root)
    return;
  // The older steps go first and the switch is added afterwards, so that the event joins the
  // copy's open step.
  log->ForgetStoredSteps();
  log->AddLibraryObjectSwitchEvent(shown, opened);
}
