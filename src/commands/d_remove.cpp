/*
 * Deletes the one thing a name designates and tells from the form of the name what that is. A word
 * or the prompt fills m_text; Finish then sends URNs to the library, known extensions to the file
 * or module removal, and anything else first to the sheets, then to the library, then to the disk.
 * Sheets and modules go inside an undo step, files do not. The undo handler and the editor window
 * can both be null, so each use is tested.
 */
#include "commands/d_remove.h"

#include "UI/textwindow.h"
#include "checks/erc.h"
#include "commands/runword.h"
#include "commands/undo.h"
#include "dialogs/u_dialog.h"
#include "directories.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "editor/libraryremoval.h"
#include "files.h"
#include "geometry/nametable.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_module.h"
#include "model/o_package3d.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "texttools.h"
#include "urns.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPoint>
#include <QString>

cCmdRemove::cCmdRemove()
{
}

cCommand::eCommandState cCmdRemove::Start()
{
  return csContinue;
}

cCommand::eCommandState cCmdRemove::WordParameter(const QString& text)
{
  m_text = text;
  return csFinished;
}

cCommand::eCommandState cCmdRemove::AfterParameters()
{
  const oDrawing* drawing = GetDrawing();
  // The prompt mentions only what the current editor offers besides files; elsewhere the insert
  // stays empty.
  QString what;
  if (drawing && drawing->GetCurrentSheet())
    what = TR(" or sheet");
  else if (drawing && drawing->GetLibrary() && drawing->GetRootObject() == drawing->GetLibrary())
    what = TR(" or object");
  cStringDialog prompt(editorWindow, TR("Remove"), TR("Name of the file%1 to remove:").arg(what), QString(), 259);
  if (!prompt.Execute(QPoint(-1, -1)))
    return Error(QString());
  m_text = prompt.GetText();
  return csFinished;
}

void cCmdRemove::Finish()
{
  const QString name = m_text;
  if (name.isEmpty())
    return;
  QString kind;
  // A URN is never tried as a file name, whatever RemoveLibraryObject returns.
  if (IsUrn(name)) {
    RemoveLibraryObject(name, kind);
    return;
  }
  const QString extension = GetFileExtension(name);
  // The extension includes its dot and case is ignored, so "TOP.BRD" is a board.
  const auto is = [&extension](const char* text) {
    return extension.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
  };
  // The order matters in the last branch: a true result means handled, not removed, and ends the
  // chain. A sheet that was refused therefore never leads to the deletion of a file with that
  // name.
  if (is(".brd"))
    RemoveFile(MakeAbsolutePath(name, GetProjectDirectory()), TR("Board"));
  else if (is(".lbr"))
    RemoveFile(MakeAbsolutePath(name, GetLibraryDirectories()), TR("Library"));
  else if (is(".sch"))
    RemoveFile(MakeAbsolutePath(name, GetProjectDirectory()), TR("Schematic"));
  else if (is(".mod"))
    RemoveModule(StripFileExtension(name));
  else if (!RemoveSheet(StripFileExtension(name), extension) && !RemoveLibraryObject(name, kind))
    RemoveFile(ExpandPathVariables(name), TR("File"));
}

void cCmdRemove::RemoveFile(const QString& path, const QString& kind)
{
  // Nothing is recorded, and a window that shows the file keeps its drawing.
  if (!QFileInfo(path).isFile()) {
    Error(TR("File not found: %1").arg(path));
    return;
  }
  // Asks with the resolved path, since a bare name may have been completed from the project or
  // library directories.
  if (ShowMessage(mkWarning | mbYes | mbNo, TR("Remove %1 %2?").arg(kind, path)) != mbYes)
    return;
  if (!QFile::remove(path)) {
    Error(TR("Can't remove %1").arg(path));
    return;
  }
  // Reached only after the file is really gone.
  NotifyFileChanged(path);
}

void cCmdRemove::RemoveModule(const QString& name)
{
  oDrawing* drawing = GetDrawing();
  oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  // The lookup uses upper case: "adc.mod" asks for module ADC.
  oModule* module = schematic ? schematic->FindModule(ToUpperAscii(name)) : nullptr;
  if (!module)
    return;
  // Must be found out while the module still exists; it words the question now and decides on
  // resetting the lookup tables at the end.
  const bool instantiated = schematic->FindModInstOf(module, false) != nullptr;
  if (ShowMessage(mkWarning | mbYes | mbNo,
                  TR("Remove module %1%2?").arg(name, instantiated ? TR(" with all its instances") : QString())) !=
      mbYes)
    return;
  cUndoHandler* undo = drawing->GetWindowUndoHandler();
  drawing->BeginUndoStep(TR("sheet"));
  // The sheet on display is recorded at the start of the step and again at its end, because the
  // window may switch in between.
  if (undo) {
    undo->AddShowSheetEvent(drawing->GetCurrentSheet());
    undo->AddSheetChangeEvent(nullptr, nullptr);
  }
  // The window must not go on showing a sheet of the module.
  if (drawing->GetCurrentModule() == module && editorWindow)
    editorWindow->EditSheet(cSheetID(1, QString()), false, false);
  // Takes the name from the module, so it has to come before DeleteChild, after which the pointer
  // must not be used.
  cErcErrorHandler::Instance().RemoveModuleErrors(module->GetName());
  schematic->DeleteChild(module);
  if (editorWindow) {
    editorWindow->EmitSheetOrganisation(SheetChanged, cSheetID(), cSheetID());
    // Asked anew, since EditSheet may have changed the sheet on display.
    if (const oSheet* shown = drawing->GetCurrentSheet())
      editorWindow->EmitSheetOrganisation(SheetShown, shown->GetSheetID(), shown->GetSheetID());
  }
  if (undo)
    undo->AddShowSheetEvent(drawing->GetCurrentSheet());
  drawing->EndUndoStep();
  if (instantiated)
    ResetLookupTables();
}

bool cCmdRemove::RemoveSheet(const QString& name, const QString& extension)
{
  bool moduleForm = false;
  int number = 0;
  oDrawing* drawing = GetDrawing();
  oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  oSheet* current = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!schematic || !current || !ParseSheetExtension(extension, &moduleForm, &number))
    return false;
  QString module;
  if (moduleForm) {
    const oModule* shownModule = drawing->GetCurrentModule();
    // Without a typed name the module shown in the window is meant; if none is shown there is
    // nothing to go by.
    module = !name.isEmpty() ? ToUpperAscii(name) : shownModule ? shownModule->GetName() : QString();
    if (module.isEmpty()) {
      ShowError(TR("No module name specified in: %1").arg(extension));
      // True although nothing went: the message has answered the request and Finish must not try
      // the name as something else.
      return true;
    }
  } else if (!name.isEmpty() &&
             name.compare(GetFileNamePart(StripFileExtension(drawing->GetFilePath())), Qt::CaseInsensitive) != 0) {
    // Only the loaded schematic can lose a sheet: with amp.sch open, "amp", "AMP" and an empty
    // name pass, "psu" ends here.
    ShowError(TR("Schematic not loaded: %1").arg(name));
    return true;
  }
  const cSheetID removed(number, module);
  oSheet* sheet = schematic->GetSheetByID(removed);
  if (!sheet) {
    ShowError(TR("Sheet not found: %1%2").arg(name, extension));
    return true;
  }
  // The schematic or module would go with its last sheet and the window would switch to
  // a sheet that does not exist.
  oAny* owner = sheet->Parent();
  // The parent is a module or the schematic; both are brought to their common base just to count
  // the sheets, while the removal goes through owner.
  const oSchematicBase* container =
    !owner ? nullptr : owner->ToModule() ? static_cast<const oSchematicBase*>(owner->ToModule()) : owner->ToSchematic();
  if (!container || container->GetSheetCount() < 2) {
    ShowError(TR("Can't remove the only sheet %1%2").arg(name, extension));
    return true;
  }
  if (ShowMessage(mkWarning | mbYes | mbNo, TR("Remove sheet %1%2?").arg(name, extension)) != mbYes)
    return true;
  // Copied now because current may be the very sheet that is removed; after RemoveChild only the
  // ID is used.
  cSheetID shown = current->GetSheetID();
  cUndoHandler* undo = drawing->GetWindowUndoHandler();
  drawing->BeginUndoStep(TR("sheet"));
  if (undo) {
    undo->AddShowSheetEvent(current);
    undo->AddSheetChangeEvent(sheet, nullptr);
  }
  // The findings of the sheet go and those of later sheets move down with the signal.
  if (editorWindow)
    editorWindow->EmitSheetOrganisation(SheetRemoved, removed, cSheetID());
  owner->RemoveChild(sheet, true);
  // Later sheets move down by one. With sheet 3 shown and 2 removed, the window goes to 2, which
  // is the same sheet; with sheet 1 shown and removed, max keeps 1, the former sheet 2. A removal
  // behind the shown sheet or in another module leaves the view alone.
  if (shown.module == removed.module && shown.number >= removed.number) {
    shown.number = std::max(1, shown.number - 1);
    if (editorWindow)
      editorWindow->EditSheet(shown, false, false);
  }
  if (editorWindow)
    editorWindow->EmitSheetOrganisation(SheetShown, shown, shown);
  if (undo)
    undo->AddShowSheetEvent(drawing->GetCurrentSheet());
  drawing->EndUndoStep();
  return true;
}

bool cCmdRemove::RemoveLibraryObject(const QString& name, QString& kind)
{
  oDrawing* drawing = GetDrawing();
  oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
  // False lets Finish try the name on disk. Past this test the result is true in every case, so a
  // name the library doesn't know is reported and not looked for as a file.
  if (!library || drawing->GetRootObject() != library || !editorWindow)
    return false;
  // Both lookups get kind to fill, which the message below uses.
  oAny* object = IsUrn(name) ? library->FindAnyAssetByUrn(name, true, kind) : library->FindAssetByFileName(name, kind);
  if (!object) {
    // The kind stays empty: nothing told what the name was meant to be.
    ShowError(TR("%1 not found: %2").arg(kind, name));
    return true;
  }
  bool removed = false;
  if (object->ToSymbol()) {
    removed = CheckAndRemoveLibraryObjects(eRemovalKind::Symbols, editorWindow, {object->GetName() + QLatin1String(".sym")},
                                           TR("symbols"));
  } else if (object->ToPackage()) {
    removed = CheckAndRemoveLibraryObjects(eRemovalKind::Footprints, editorWindow,
                                           {object->GetName() + QLatin1String(".fpt")}, TR("footprints"));
  } else if (const oPackage3d* package3d = object->ToPackage3d()) {
    // A 3D package is designated by its URN if it has one, otherwise by its name with ".p3d".
    const QString urn = package3d->GetUrn();
    removed = CheckAndRemoveLibraryObjects(eRemovalKind::Packages3d, editorWindow,
                                           {urn.isEmpty() ? package3d->GetName() + QLatin1String(".p3d") : urn},
                                           TR("3D packages"));
  } else if (object->ToDeviceSet()) {
    // Device sets are handed to the window as objects, not as names like the other kinds.
    removed = editorWindow->RemoveLibraryObjects(QStringLiteral(".dev"), QList<oAny*>{object}, TR("Device"),
                                                 TR("devices"));
  }
  // The windows are refreshed only when something was removed.
  if (removed) {
    emit RefreshEditorWindowCore(true);
    emit RefreshEditorWindowCoreLists();
  }
  return true;
}

void RunRemoveCommand(oDrawing* drawing, const QString& name)
{
  // The command object lives just for this call and gets the name as its word.
  cCmdRemove command;
  RunCommandWithWord(command, cmdRemove, drawing, name);
}
