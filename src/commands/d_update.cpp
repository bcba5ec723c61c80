/*
 * Updates the libraries embedded in a schematic and board from library files, copies footprints
 * into an open library, or adds and removes "@number" endings of library names. WordParameter and
 * AfterParameters only collect entries in m_updateList and set m_mode; Finish does the work within
 * one undo step. For an update, ResolveLibrary settles which embedded library (m_oldRef) takes
 * which file (m_libraryFile, m_newRef), and LoadUpdateLibrary then opens that file. Results gather
 * as bits in m_flags, which decide when a run stops and what the status text says.
 */
#include "commands/d_update.h"

#include "application/kelvoapp.h"
#include "cstools.h"
#include "dialogs/u_dialog.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvoassert.h"
#include "library/lbrupdate.h"
#include "library/lbrtoc.h"
#include "library/librarydialogs.h"
#include "library/u_lbr.h"
#include "messages.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_macro.h"
#include "model/o_multip.h"
#include "model/o_schema.h"
#include "u_ctrl/commandtext.h"
#include "UI/ControlPanel/u_panel.h"
#include "commands/undo.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace UpdateDetail {

// The meta-type names under which the entries travel in a QVariant.
const int LibraryReferenceType = qRegisterMetaType<cLibraryRef>("cLibraryReference");

QList<cLibraryRef> LibraryRefsOf(const cObjectList& libraries)
{
  QList<cLibraryRef> references;
  // The const_cast only satisfies the iterator, as the list is just read here. Entries that are no
  // libraries are left out.
  for (cObjectListIterator it(const_cast<cObjectList&>(libraries)); oAny* entry = it.Current(); it.Next())
    if (const oLibrary* library = entry->ToLibrary())
      references << GetNamePair(library);
  return references;
}

void Store(tLibraryNameTable& table, const cLibraryRef& reference, const QStringList& names)
{
  // The key is URN plus name, so a library processed twice keeps one entry, with the names stored
  // last. An empty list leaves an earlier entry as it is.
  if (!names.isEmpty())
    table[{reference.GetUrn(), reference.GetName()}] = {reference, names};
}

// The identity of the embedded library, when it is to take the new one's.
bool TakesNewIdentity(const oLibrary* library, const cLibraryRef& newRef, bool rename)
{
  const cLibraryRef own = GetNamePair(library);
  // The name is compared separately, so a different name is enough even where the two references
  // count as equal.
  return rename || own != newRef || own.GetName() != newRef.GetName();
}

} // namespace UpdateDetail

// Either half may be null, and a hit in one of them is enough.
bool IsLibraryUsedInDrawing(const cLibraryRef& reference, const oSchematic* schematic, const oBoard* board)
{
  return (schematic && schematic->FindLibrary(reference)) || (board && board->FindLibrary(reference));
}

int PickUsedLibrary(const QString& name, const QString& title, const QString& text, const oSchematic* schematic,
                    const oBoard* board, cLibraryRef& reference)
{
  // The result is 0 for no match, 1 when reference was set and -1 when the dialog was dismissed;
  // reference is untouched in the last two cases of failure. Names come from the schematic if
  // there is one, else from the board.
  const QList<cLibraryRef> found =
    schematic ? schematic->GetLibraryRefsByName(name) : board ? board->GetLibraryRefsByName(name) : QList<cLibraryRef>();
  if (found.isEmpty())
    return 0;
  if (found.size() == 1) {
    reference = found.first();
    return 1;
  }
  QStringList texts;
  for (const cLibraryRef& candidate : found)
    texts << FormatLibraryId(candidate);
  cPromptListDialog dialog(nullptr, title, text, texts, 0);
  if (!dialog.Execute() || dialog.GetCurrentRow() < 0)
    return -1;
  reference = found.at(dialog.GetCurrentRow());
  return 1;
}

QString FormatLibraryNameTable(const tLibraryNameTable& table)
{
  QString text;
  for (const auto& entry : table) {
    const QStringList& names = entry.second.second;
    text += QLatin1Char('\n') + FormatLibraryId(entry.second.first) + QStringLiteral(": ");
    // The comma is written before the line break, so five names give "a, b, c, d, " on the first
    // line and "e." on the next.
    for (int i = 0; i < names.size(); ++i) {
      if (i > 0) {
        text += QStringLiteral(", ");
        // Four names to a line; the next lines are indented under the first name.
        if (i % 4 == 0)
          text += QLatin1Char('\n') + QString(12, QLatin1Char(' '));
      }
      text += names.at(i);
    }
    text += QLatin1Char('.');
  }
  return text + QStringLiteral("\n\n");
}

cCmdUpdate::cCmdUpdate()
{
}

cCmdUpdate::~cCmdUpdate() = default;

cCommand::eCommandState cCmdUpdate::Start()
{
  if (!CheckDefaultVariant(true))
    return csError;
  m_mode = 0;
  return csContinue;
}

void cCmdUpdate::AddEntry(const QVariant& entry)
{
  // The same text given twice is processed once.
  if (!m_updateList.contains(entry))
    m_updateList << entry;
}

cCommand::eCommandState cCmdUpdate::WordParameter(const QString& text)
{
  if (text.size() == 2 && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) &&
      text[1] == QLatin1Char('@')) {
    const oDrawing* drawing = GetDrawing();
    if (!drawing || (!drawing->GetBoard() && !drawing->GetSchematic()))
      return Error(TR("'Update +/-@' can only be used in a board or schematic!"));
    if (!m_updateList.isEmpty())
      return Error(TR("'+/-@' must be the first parameter in Update!"));
    // The sign has to come before all names and only once, because it decides how Finish reads the
    // whole list.
    if (m_mode != 0)
      return Error(TR("There can be only one '+/-@' parameter!"));
    m_mode = text[0] == QLatin1Char('+') ? 1 : -1;
    return csNotForMe;
  }
  // For "old = new" the first word is queued, "=" moves it to m_oldName and empties the list, and
  // "new" is queued as the only entry. A further word finds mode 2 with a filled list, skips this
  // branch and ends in the error below, as does "=" without exactly one word before it.
  if (text != QLatin1String("=") && !(m_mode == 2 && !m_updateList.isEmpty())) {
    AddEntry(QVariant(text));
    return csNotForMe;
  }
  if (m_mode != 0 || m_updateList.size() != 1)
    return Error(TR("'=' can only be used with 'oldname = newname'!"));
  m_oldName = m_updateList.first().toString();
  m_updateList.clear();
  m_mode = 2;
  // The old name refers to a library embedded in the drawing, not to a file, so a path makes no
  // sense here.
  if (m_oldName != GetFileNamePart(m_oldName))
    return Error(TR("Oldname in 'oldname = newname' must not contain a path!"));
  return csNotForMe;
}

cCommand::eCommandState cCmdUpdate::AfterParameters()
{
  cListLibrariesDialog dialog(TR("Update"), GetEditorWindow());
  QList<cFileLocation> selected;
  dialog.Execute(QPoint(-1, -1));
  // The result of Execute is not used; whether libraries were chosen is decided here. They are
  // queued as file locations, not as text, and ResolveLibrary tells the two apart by type.
  if (!dialog.GetSelectedLibraries(selected))
    return csError;
  for (const cFileLocation& location : selected)
    AddEntry(QVariant::fromValue(location));
  return csFinished;
}

void cCmdUpdate::Finish()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  cBusyCursor busy;
  SetBusyCursor(busy, true);
  SetProgressText(TR("Update"));
  drawing->BeginUndoStep(GetCommandLine(QString()));
  // A library drawing comes first, whatever the mode. The modes 1 and -1 cannot occur with it,
  // since WordParameter accepts "+@" and "-@" only in a board or schematic.
  const bool library = drawing->GetLibrary();
  if (library)
    RunLibrary();
  else if (m_mode == 1 || m_mode == -1)
    RenameVersionedLibraries();
  else
    RunDesign();
  drawing->EndUndoStep(0);
  // A footprint that the update replaced is opened again. A device set stays what is
  // shown: opening it again started a new undo history, and UNDO no longer took the
  // update back. It shows the new footprints once their boxes are made anew.
  if (library && (m_flags & ufUpdated))
    if (auto* window = dynamic_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false))) {
      oAny* current = window->GetDrawing() ? window->GetDrawing()->GetCurrentObject() : nullptr;
      // m_objectName is filled only by an entry of the form "name@library". After an update from a
      // whole library it is empty, and this branch does not reopen the footprint.
      if (current && current->ToPackage() && current->GetName() == m_objectName) {
        window->EditFootprint(m_objectName);
      } else if (current && current->ToDeviceSet()) {
        ++BoxStamp;
        drawing->Redraw(IdentityTransformation, nullptr);
      }
    }
  SetProgressText(QString());
  RestoreBusyCursor(busy);
}

QString cCmdUpdate::StatusStart() const
{
  // Failure outranks cancelling, so a run with both bits set reads "failed".
  if (m_flags & (ufFailedUsed | ufFailed))
    return TR("failed");
  if (m_flags & ufCanceled)
    return TR("canceled");
  return TR("finished");
}

void cCmdUpdate::RunDesign()
{
  using namespace UpdateDetail;
  oDrawing* drawing = GetDrawing();
  // Whichever half the command was given in, both are updated. boardDrawing is the one that holds
  // the board, as the layers of the update library have to be merged there.
  oDrawing* partner = drawing->GetPartner();
  oSchematic* schematic = drawing->GetSchematic() ? drawing->GetSchematic() : partner ? partner->GetSchematic() : nullptr;
  oBoard* board = drawing->GetBoard() ? drawing->GetBoard() : partner ? partner->GetBoard() : nullptr;
  oDrawing* boardDrawing = board ? (drawing->GetBoard() ? drawing : partner) : nullptr;

  // In rename mode the old library is settled once, before the entries are resolved, and the
  // Resolve methods then leave m_oldRef to this choice. A missing library is reported, a dismissed
  // dialog is not; both leave before any status text.
  if (m_mode == 2) {
    const int picked = PickUsedLibrary(
      m_oldName, TR("Select Library To Update"),
      TR("Multiple libraries in the schematic and/or board have the name %1!\nPick one to update.").arg(m_oldName),
      schematic, board, m_oldRef);
    if (picked == 0)
      ShowError(TR("Library '%1' is not used in this drawing!").arg(m_oldName));
    if (picked != 1)
      return;
  }
  if (m_updateList.isEmpty()) {
    // A library that both drawings embed is listed, and processed, twice.
    if (schematic)
      for (const cLibraryRef& reference : LibraryRefsOf(schematic->GetLibraries()))
        m_updateList << QVariant::fromValue(reference);
    if (board)
      for (const cLibraryRef& reference : LibraryRefsOf(board->GetLibraries()))
        m_updateList << QVariant::fromValue(reference);
  }

  for (const QVariant& entry : m_updateList) {
    const int resolved = ResolveLibrary(entry, schematic, board);
    // Zero skips just this entry, while a negative value ends the whole run. Entries already
    // processed stay updated.
    if (resolved == 0)
      continue;
    if (resolved < 0) {
      m_flags |= ufCanceled;
      break;
    }
    // Taking over an identity that is already embedded would leave two libraries with the same
    // reference.
    if (m_mode == 2 && IsLibraryUsedInDrawing(m_newRef, schematic, board)) {
      ShowError(TR("Library '%1' is already used in this drawing!").arg(FormatLibraryId(m_newRef)));
      m_flags |= ufFailedUsed;
      break;
    }
    if (schematic && schematic->FindLibrary(m_oldRef)) {
      if (!LoadUpdateLibrary()) {
        m_flags |= ufCanceled;
        break;
      }
      // The engine pairs the update library with the embedded one by identity.
      m_updateLibrary->SetLibraryRef(m_oldRef);
      QStringList missing;
      int flags = 0;
      const bool updated = schematic->UpdateLibraryAsset(m_updateLibrary, nullptr, flags, true, &missing);
      // The names are stored before the result is tested, so they are reported even if the update
      // stopped here.
      Store(m_missingDeviceSets, m_oldRef, missing);
      m_flags |= flags;
      if (!updated)
        break;
      // The identity changes last, because the update itself and this lookup still go by the old
      // reference. The board holds its own copy, which is still found under m_oldRef further down.
      if (oLibrary* embedded = schematic->FindLibrary(m_oldRef))
        if (TakesNewIdentity(embedded, m_newRef, m_mode == 2)) {
          embedded->ChangeLibraryRef(m_newRef);
          m_flags |= ufSchematicModified;
        }
    }
    if (board) {
      oLibrary* embedded = board->FindLibrary(m_oldRef);
      if (!embedded) {
        if (m_mode == 2) {
          ShowError(TR("Library '%1' is not used in this drawing!").arg(m_oldName));
          break;
        }
        continue;
      }
      // If the schematic part has just loaded this file, the call returns at once with the same
      // library.
      if (!LoadUpdateLibrary()) {
        m_flags |= ufCanceled;
        break;
      }
      m_updateLibrary->SetLibraryRef(m_oldRef);
      // Despite its name, counter comes back as result bits and is merged into m_flags, not added
      // up.
      uint32_t counter = 0;
      QStringList packages, packages3d;
      const bool updated =
        board->UpdateLibraryPackage(m_updateLibrary, nullptr, nullptr, counter, packages, packages3d);
      Store(m_keptPackages, m_oldRef, packages);
      Store(m_keptPackages3d, m_oldRef, packages3d);
      m_flags |= int(counter);
      if (!updated)
        break;
      // The library is looked up anew, so the pointer from before the update is not used after it.
      if ((embedded = board->FindLibrary(m_oldRef)) && TakesNewIdentity(embedded, m_newRef, m_mode == 2)) {
        embedded->ChangeLibraryRef(m_newRef);
        m_flags |= ufBoardModified;
      }
      if (boardDrawing && boardDrawing->MergeLayers(m_updateLibrary))
        m_flags |= ufBoardModified;
    }
  }

  // The names that could not be handled are shown first, then the status. A run that changed both
  // halves reads "finished - schematic and board modified!", a cancelled one without changes just
  // "canceled".
  Report();
  QString status = StatusStart();
  if (m_flags & ufSchematicModified) {
    status += TR(" - schematic");
    if (m_flags & ufBoardModified)
      status += TR(" and board");
    status += TR(" modified!");
  } else if (m_flags & ufBoardModified) {
    status += TR(" - board modified!");
  } else if (!(m_flags & (ufCanceled | ufFailedUsed | ufFailed))) {
    status += TR(" - nothing to do.");
  }
  ShowStatusMessageResetProgress(status);
  // A run cancelled after the board was changed still gets this warning.
  if ((m_flags & ufBoardModified) && !(m_flags & ufFailed))
    ShowMessage(mkWarning | mbOk, TR("The library update has modified the board.\n\nPlease run a Design Rule Check (DRC)."));
}

void cCmdUpdate::Report() const
{
  // The three tables are filled only by RunDesign; with all of them empty no message appears.
  if (m_missingDeviceSets.empty() && m_keptPackages.empty() && m_keptPackages3d.empty())
    return;
  QString text;
  if (!m_missingDeviceSets.empty())
    text += TR("Following devicesets are used in schematic but have not been found in the corresponding update "
               "library:\n") +
            FormatLibraryNameTable(m_missingDeviceSets);
  if (!m_keptPackages.empty())
    text += TR("Following footprints could not be updated in order to keep consistency:\n") +
            FormatLibraryNameTable(m_keptPackages);
  if (!m_keptPackages3d.empty())
    text += TR("Following 3d packages could not be updated in order to keep consistency:\n") +
            FormatLibraryNameTable(m_keptPackages3d);
  text += TR("If this is not intended, adjust the library paths or library deviceset names and update again.");
  ShowMessage(mkWarning | mbOk, text);
}

void cCmdUpdate::RunLibrary()
{
  oDrawing* drawing = GetDrawing();
  oLibrary* edited = drawing->GetLibrary();
  cUndoHandler* log = edited->GetUndoHandler();
  oAny* editObject = drawing->GetCurrentObject();
  // Set once the opening marker is in the log, which happens only before a first real change. A
  // run that changes nothing leaves no markers, and the closing one is written only to a log known
  // to exist.
  bool marked = false;
  for (const QVariant& entry : m_updateList) {
    // Without schematic and board, resolving a location only sets the file and does not look for
    // an embedded library.
    const int resolved = ResolveLibrary(entry, nullptr, nullptr);
    if (resolved == 0)
      continue;
    if (resolved < 0 || !LoadUpdateLibrary()) {
      m_flags |= ufCanceled;
      break;
    }
    bool layersMerged = false;
    for (oPackage* package : m_updateLibrary->GetPackages()) {
      // An entry "name@library" limits the run to one footprint; the name was converted to upper
      // case and must match exactly.
      if (!m_objectName.isEmpty() && package->GetName() != m_objectName)
        continue;
      tUpdateOptions options;
      options.mode = 0;
      options.SetInteractive(false);
      options.kind = QStringLiteral("footprint");
      cMapSinglePackage mapper(package, edited, options);
      // Run only prepares the change and tells by ufUpdated whether there is one. The undo marker
      // has to be written between it and Apply, so that it precedes the modification.
      const int prepared = mapper.Run();
      m_flags |= prepared;
      if (prepared & ufUpdated) {
        if (!marked && log) {
          log->AddMarker9(editObject);
          marked = true;
        }
        m_flags |= mapper.Apply();
        // Layers are merged once for each update library, after its first applied footprint.
        if (!layersMerged && (m_flags & ufLibraryModified)) {
          drawing->MergeLayers(m_updateLibrary);
          layersMerged = true;
        }
      }
      if (m_flags & (ufCanceled | ufFailedUsed | ufFailed))
        break;
    }
    // A cancelled or failed footprint ends the run, as in a design.
    if (m_flags & (ufCanceled | ufFailedUsed | ufFailed))
      break;
  }
  // With a marker set the editor windows are refreshed fully, otherwise only their lists.
  if (marked) {
    log->AddMarker8(drawing->GetCurrentObject());
    emit RefreshEditorWindowCore(false);
  } else {
    emit RefreshEditorWindowCoreLists();
  }
  QString status = StatusStart();
  if (m_flags & ufLibraryModified)
    status += TR(" - library modified!");
  else if (!(m_flags & (ufCanceled | ufFailedUsed | ufFailed)))
    status += TR(" - nothing to do.");
  ShowStatusMessageResetProgress(status);
}

// ---------------------------------------------------------------------------------
// Resolution of one entry.

int cCmdUpdate::ResolveLibrary(const QVariant& entry, oSchematic* schematic, oBoard* board)
{
  using namespace UpdateDetail;
  // The type tells where an entry came from: file locations from the dialog, references from
  // RunDesign's list of embedded libraries, text from the command line. The result is 1 when the
  // file is settled, 0 to skip the entry and -1 to end the run.
  if (entry.userType() == GetLibraryUniqueIdentifierType())
    return ResolveLibraryLocation(entry.value<cFileLocation>(), schematic, board);
  if (entry.userType() == LibraryReferenceType)
    return ResolveLibraryReference(entry.value<cLibraryRef>(), schematic, board);
  if (entry.userType() == QMetaType::QString)
    return ResolveLibraryText(entry.toString(), schematic, board);
  return 0;
}

int cCmdUpdate::ResolveLibraryReference(const cLibraryRef& reference, oSchematic* schematic, oBoard* board)
{
  if (m_mode != 2)
    m_oldRef = reference;
  cLbrToc& toc = cLbrToc::Instance();
  QList<cFileLocation> candidates = toc.FindLibrariesByRef(reference, false);
  if (candidates.isEmpty()) {
    // Without an exact match, a reference with a URN looks for a local library of the same name,
    // and one without a URN accepts libraries by name alone.
    if (!reference.GetUrn().isEmpty())
      candidates = toc.FindLibrariesByRef(cLibraryRef(reference.GetName(), QString()), false);
    else
      candidates = toc.FindLibrariesByName(reference.GetName(), false, false);
    // A file whose identity the design embeds as another library is not offered.
    for (int i = candidates.size() - 1; i >= 0; --i) {
      const cLibraryRef identity = candidates.at(i).ToLibraryRef();
      if (IsLibraryUsedInDrawing(identity, schematic, board) && identity != reference)
        candidates.removeAt(i);
    }
  }
  // An embedded library without a file to update it is passed over without a message.
  if (candidates.isEmpty())
    return 0;
  if (candidates.size() == 1) {
    m_libraryFile = candidates.first();
  } else {
    QStringList texts;
    for (const cFileLocation& candidate : candidates)
      texts << candidate.GetDisplayText();
    cPromptListDialog dialog(GetEditorWindow(), TR("Select Library"),
                             TR("Multiple libraries could be used to update %1!\nPick one to use for the update.")
                               .arg(FormatLibraryId(reference)),
                             texts, 0);
    if (!dialog.Execute() || dialog.GetCurrentRow() < 0)
      return -1;
    m_libraryFile = candidates.at(dialog.GetCurrentRow());
  }
  m_newRef = m_libraryFile.ToLibraryRef();
  return 1;
}

int cCmdUpdate::ResolveLibraryText(const QString& entry, oSchematic* schematic, oBoard* board)
{
  QString text = entry;
  // The split is at the first "@": "abc@lib" gives the object name "ABC" and the library "lib".
  // Without an "@" the object name is cleared, or that of the previous entry would still apply.
  const int at = text.indexOf(QLatin1Char('@'));
  if (at >= 0) {
    m_objectName = text.left(at).toUpper();
    text = text.mid(at + 1);
  } else {
    m_objectName.clear();
  }
  const QList<cFileLocation> candidates = cLbrToc::Instance().FindLibraries(text, false, false);
  cFileLocation found;
  const int picked = PickLibrary(
    candidates, GetEditorWindow(), TR("Select Library"),
    TR("There are multiple libraries named %1!\nPick one to use for the update.").arg(text), found);
  if (picked < 0)
    return -1;
  // Only a file that is not managed is checked on disk here; for a managed one LoadUpdateLibrary
  // finds out whether it is present. OK skips the entry, Cancel ends the run.
  if (picked == 0 || (!found.IsManaged() && !QFileInfo(found.GetFilePath()).isFile()))
    return ShowMessage(mkError | mbOk | mbCancel, TR("Can't open %1").arg(text)) == mbOk ? 0 : -1;
  return ResolveLibraryLocation(found, schematic, board);
}

int cCmdUpdate::ResolveLibraryLocation(const cFileLocation& location, oSchematic* schematic, oBoard* board)
{
  m_libraryFile = location;
  if (!schematic && !board)
    return 1;
  m_newRef = location.ToLibraryRef();
  if (m_mode == 2)
    return 1;
  // The file carries the same identity as an embedded library and updates just that one.
  if (IsLibraryUsedInDrawing(m_newRef, schematic, board)) {
    m_oldRef = m_newRef;
    return 1;
  }
  // A managed file can also update a local library of the same name, which then takes over the
  // managed identity in RunDesign. If there is none, the entry is skipped.
  if (!m_newRef.GetUrn().isEmpty()) {
    m_oldRef = cLibraryRef(m_newRef.GetName(), QString());
    return IsLibraryUsedInDrawing(m_oldRef, schematic, board) ? 1 : 0;
  }
  // A local file with an identity not yet embedded is matched by its base name. The result codes
  // are the same as here, so 0 and -1 are passed on.
  const int picked = PickUsedLibrary(
    location.GetBaseName(), TR("Select Library to Update"),
    TR("Multiple libraries in the schematic and/or board could be updated by %1!\nPick one to update.")
      .arg(location.GetDisplayText()),
    schematic, board, m_oldRef);
  if (picked != 1)
    return picked;
  // Declining to close the file ends the whole run, not just this entry.
  if (!location.IsManaged() && !ConfirmCloseFile(location.GetFilePath()))
    return -1;
  return 1;
}

bool cCmdUpdate::LoadUpdateLibrary()
{
  const QString path = GetLocationFilePath(m_libraryFile);
  if (m_libraryFile.IsManaged() && path.isEmpty()) {
    ShowError(TR("%1 has not been downloaded!").arg(m_libraryFile.GetDisplayText()));
    return false;
  }
  // Entries in a row that use the same file share the loaded drawing. Its library still carries
  // the reference set for the previous use, which is why RunDesign sets m_oldRef before each
  // update.
  if (m_updateDrawing && ComparePaths(m_updateDrawing->GetFileLocation().GetFilePath(), path) == 0)
    return m_updateLibrary != nullptr;
  // The pointer leads into the drawing that reset replaces, so it is cleared first and set again
  // only after the new drawing has proved to be a library.
  m_updateLibrary = nullptr;
  m_updateDrawing.reset(m_libraryFile.IsManaged() ? LoadDrawingFile(path, m_libraryFile, true, false)
                                                  : Application::OpenDrawingFile(path, 0, 0));
  if (!m_updateDrawing)
    return false;
  if (!m_updateDrawing->GetLibrary()) {
    ShowError(TR("%1 is not a library file!").arg(path));
    m_updateDrawing.reset();
    return false;
  }
  m_updateLibrary = m_updateDrawing->GetLibrary();
  ShowStatusMessage(TR("processing %1...").arg(m_libraryFile.GetDisplayText()));
  return true;
}

// ---------------------------------------------------------------------------------
// Version suffixes.

void cCmdUpdate::RenameVersionedLibraries()
{
  oDrawing* drawing = GetDrawing();
  oSchematic* schematic = drawing->GetSchematic();
  oBoard* board = schematic ? nullptr : drawing->GetBoard();
  if (!schematic && !board)
    return;
  const cObjectList& libraries = schematic ? schematic->GetLibraries() : board->GetLibraries();
  // Messages about single libraries appear only for those named on the line. Without names all are
  // tried, and those that do not fit are passed over silently.
  const bool named = !m_updateList.isEmpty();
  QList<cLibraryRef> work;
  if (!named) {
    work = UpdateDetail::LibraryRefsOf(libraries);
  } else {
    for (const QVariant& entry : m_updateList) {
      const QString name = entry.toString();
      const QList<cLibraryRef> found =
        schematic ? schematic->GetLibraryRefsByName(name) : board->GetLibraryRefsByName(name);
      // All names are looked up before the first rename, so Cancel here leaves the drawing
      // unchanged.
      if (found.isEmpty() && ShowMessage(mkError | mbOk | mbCancel, TR("Library %1 not found").arg(name)) != mbOk)
        return;
      work << found;
    }
  }
  // The other half of a board/schematic pair embeds the same libraries: its copy takes
  // every new name in the same step, so that the pair stays consistent and a later
  // UPDATE of the library finds it in both.
  oDrawing* partner = drawing->GetPartner();
  oSchematic* partnerSchematic = partner && board ? partner->GetSchematic() : nullptr;
  oBoard* partnerBoard = partner && schematic ? partner->GetBoard() : nullptr;
  const cObjectList* partnerLibraries = partnerSchematic ? &partnerSchematic->GetLibraries()
                                        : partnerBoard   ? &partnerBoard->GetLibraries()
                                                         : nullptr;
  const auto counterpart = [&](const QString& name) -> oLibrary* {
    const cLibraryRef local(name, QString());
    return partnerSchematic ? partnerSchematic->FindLibrary(local)
           : partnerBoard   ? partnerBoard->FindLibrary(local)
                            : nullptr;
  };
  // Only local libraries are known by their names; a new name must be free in both.
  const auto namedIn = [](const cObjectList& list, const QString& name) {
    for (const cLibraryRef& reference : UpdateDetail::LibraryRefsOf(list))
      if (reference.GetUrn().isEmpty() && reference.GetName().compare(name, Qt::CaseInsensitive) == 0)
        return true;
    return false;
  };
  const auto partnerNamed = [&](const QString& name) { return partnerLibraries && namedIn(*partnerLibraries, name); };
  const auto localNamed = [&](const QString& name) { return namedIn(libraries, name) || partnerNamed(name); };
  // Only "@" with digits at the very end counts: "abc@12" matches and is cut to "abc", while
  // "abc@" and "abc@2b" do not match.
  const QRegularExpression suffix(QStringLiteral("@[0-9]+$"));
  int count = 0;
  for (const cLibraryRef& reference : work) {
    if (!reference.GetUrn().isEmpty())
      continue;
    // The library is looked up afresh, as an earlier rename in this loop may have changed the
    // name. An entry no longer found is skipped.
    oLibrary* library = schematic ? schematic->FindLibrary(reference) : board->FindLibrary(reference);
    if (!library)
      continue;
    const QString name = reference.GetName();
    const QRegularExpressionMatch match = suffix.match(name);
    if (m_mode < 0) {
      if (match.hasMatch()) {
        const QString plain = name.left(match.capturedStart());
        if (localNamed(plain)) {
          // Cancel stops the loop, but libraries renamed so far keep their new names and are
          // counted in the status.
          if (named && ShowMessage(mkError | mbOk | mbCancel,
                                   TR("Can't remove '@' from library %1 (%2 already exists)").arg(name, plain)) != mbOk)
            break;
          continue;
        }
        library->ChangeName(plain);
        // The counterpart still has the old name, so it is searched by the copy taken before the
        // rename.
        if (oLibrary* other = counterpart(name))
          other->ChangeName(plain);
        ++count;
      } else if (named &&
                 ShowMessage(mkError | mbOk | mbCancel, TR("Library %1 has no '@'").arg(FormatLibraryId(reference))) !=
                   mbOk) {
        break;
      }
    } else {
      if (!match.hasMatch()) {
        const auto renameAside = [&](const cLibraryRef& from) {
          return schematic ? schematic->RenameLibraryToFreeName(from) : board->RenameLibraryAside(from);
        };
        if (renameAside(reference)) {
          // Free here, the name may still be taken in the other half: count on.
          while (partnerNamed(library->GetName()) && renameAside(cLibraryRef(library->GetName(), QString())))
            ;
          // The partner takes the name found here instead of choosing its own, which could come
          // out differently.
          if (oLibrary* other = counterpart(name))
            other->ChangeName(library->GetName());
          ++count;
        }
      } else if (named && ShowMessage(mkError | mbOk | mbCancel,
                                      TR("Library %1 already has '@'").arg(FormatLibraryId(reference))) != mbOk) {
        break;
      }
    }
  }
  // A library renamed in both halves counts once.
  if (count >= 2)
    ShowStatusMessageResetProgress(TR("renamed %1 libraries").arg(count));
  else if (count == 1)
    ShowStatusMessageResetProgress(TR("renamed 1 library"));
  else
    ShowStatusMessageResetProgress(TR("no libraries have been renamed"));
}
