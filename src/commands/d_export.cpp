/*
 * Runs the EXPORT command: collects a kind, a file name and image options, then writes a single
 * output file. Words fill the fields one at a time, and a menu supplies the kind when no word did.
 * Export is the common end of these paths and hands images to ExportImage and the other kinds to
 * ExportFile. ExportFile settles the name, checks that the drawing suits the kind and that the
 * target may be written, and only then opens the file.
 */
#include "commands/d_export.h"

#include "commands/scriptreader.h"
#include "cstools.h"
#include "dialogs/filedialog.h"
#include "dialogs/widgets/popupmenu.h"
#include "print/expimg.h"
#include "print/expnet.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "output/outputfilecheck.h"
#include "texttools.h"
#include "UI/textwindow.h"

#include <QDir>
#include <QFileInfo>

namespace ExportCommand {
// The position in this table is the eKind value, for typed words as well as for menu entries:
// "Pinlist" is at 5, which is kindPinlist. Change both together, and keep the closing nullptr,
// which falls on kindNone.
const char* const Keywords[] = {"Script",   "Directory", "Netlist",   "SpiceNetList", "Partlist",
                                "Pinlist",  "NetScript", "Image",     nullptr};

// What the root object of the drawing is.
bool IsLibrary(const oDrawing* drawing)
{
  // Having a library is not enough: a drawing that also has a board or a schematic does not count
  // as one.
  return drawing && drawing->GetLibrary() && !drawing->GetBoard() && !drawing->GetSchematic();
}
bool IsSchematic(const oDrawing* drawing)
{
  return drawing && drawing->GetSchematic();
}
bool IsBoardOrSchematic(const oDrawing* drawing)
{
  return drawing && (drawing->GetBoard() || drawing->GetSchematic());
}

// The extension a file of the kind usually has, for the name the dialog proposes.
QString ProposedExtension(int kind)
{
  switch (kind) {
  case cCmdExport::kindScript:
  case cCmdExport::kindNetScript:
    return QStringLiteral(".scr");
  case cCmdExport::kindNetlist:
  case cCmdExport::kindSpiceNetlist:
    return QStringLiteral(".net");
  case cCmdExport::kindDirectory:
  case cCmdExport::kindPartlist:
  case cCmdExport::kindPinlist:
    return QStringLiteral(".txt");
  default:
    return QString();
  }
}

// The file the chosen name leads to may be written: not the drawing or another that is
// open, nor a script being read, nor a file of a suffix that no output may have, other
// than the one the kind writes. A refusal is shown and counts as a failure of an
// unattended run.
bool MayWrite(const QString& output, const QString& fileName, int kind, const oDrawing* drawing)
{
  // Only the two script kinds name a suffix of their own, which lets them write .scr where that
  // suffix is otherwise refused.
  const QString own = kind == cCmdExport::kindScript || kind == cCmdExport::kindNetScript
                          ? QStringLiteral(".scr")
                          : QString();
  // The files of the current drawing are added to those of the open drawings and the running
  // scripts, so an export cannot overwrite its own source.
  QStringList kept = OutputFileCheck::OpenDrawingFiles() + RunningScriptFiles();
  if (drawing)
    kept << OutputFileCheck::DrawingFiles(drawing->GetFilePath());
  const QString refusal =
      OutputFileCheck::Refusal(output, QDir::toNativeSeparators(fileName), fileName, kept, own);
  if (refusal.isEmpty())
    return true;
  ShowError(refusal);
  NoteOutputNotWritten(fileName);
  return false;
}
}  // namespace ExportCommand

cCmdExport::cCmdExport() = default;

cCommand::eCommandState cCmdExport::Start()
{
  kind = kindNone;
  monochrome = windowOnly = ask = done = false;
  return csContinue;
}

cCommand::eCommandState cCmdExport::WordParameter(const QString& text)
{
  // The first word must name the kind. An empty word is refused without a look into the table.
  if (kind == kindNone) {
    const int found = text.isEmpty() ? -1 : FindStringInTablePrefix(ExportCommand::Keywords, text);
    if (found < 0)
      return Error(TR("Invalid option: %1").arg(text));
    kind = found;
    return csContinue;
  }
  // For all kinds but the image, the second word is the file name and the export runs at once.
  if (kind != kindImage) {
    fileName = text;
    return Export();
  }
  // The image options are matched as whole words before the name is considered, so they may stand
  // before or after it. With IMAGE out.png MONOCHROME 300, out.png becomes the name, the option is
  // noted, and 300 arrives as the resolution and starts the export.
  if (text.compare(QLatin1String("monochrome"), Qt::CaseInsensitive) == 0) {
    monochrome = true;
    return csContinue;
  }
  if (text.compare(QLatin1String("window"), Qt::CaseInsensitive) == 0) {
    windowOnly = true;
    return csContinue;
  }
  if (fileName.isEmpty()) {
    fileName = text;
    return csContinue;
  }
  resolution = text;
  return Export();
}

cCommand::eCommandState cCmdExport::AfterParameters()
{
  if (kind == kindNone) {
    using ExportCommand::IsBoardOrSchematic;
    using ExportCommand::IsLibrary;
    using ExportCommand::IsSchematic;
    const oDrawing* drawing = GetDrawing();
    cPopupMenu menu(ExportCommand::Keywords);
    const bool library = IsLibrary(drawing);
    // Entries that ExportFile would refuse for this drawing are disabled here. The conditions must
    // match its checks; Image stays as it is, since it depends on an edited object instead.
    SetMenuEntryEnabled(&menu, kindScript, library);
    SetMenuEntryEnabled(&menu, kindDirectory, library);
    for (int entry : {kindNetlist, kindSpiceNetlist, kindPartlist, kindPinlist})
      SetMenuEntryEnabled(&menu, entry, IsBoardOrSchematic(drawing));
    SetMenuEntryEnabled(&menu, kindNetScript, IsSchematic(drawing));
    // A menu left without a choice ends the command with an empty error text. kind is then still
    // kindNone, so Finish exports nothing.
    if (!menu.Execute() || menu.GetIndex() < 0)
      return Error(QString());
    kind = menu.GetIndex();
  }
  // Only ExportImage receives this flag; ExportFile decides on its dialog from the file name.
  ask = true;
  return Export();
}

void cCmdExport::Finish()
{
  // Catches a command whose kind is known but whose export has not run, such as IMAGE with a name
  // and no resolution, where WordParameter was still waiting for more.
  if (!done && kind != kindNone)
    Export();
}

cCommand::eCommandState cCmdExport::Export()
{
  // Set before the work, not after it, so that Finish does not repeat an export that failed or was
  // cancelled.
  done = true;
  if (kind == kindImage) {
    oDrawing* drawing = GetDrawing();
    if (!drawing || !drawing->GetCurrentObject())
      return Error(TR("You need to edit an object before you can export an image!"));
    return ExportImage(fileName, resolution, monochrome, GetDrawWindow(), ask, windowOnly ? 1 : 0) ? csFinished
                                                                                                   : Error(QString());
  }
  return ExportFile();
}

cCommand::eCommandState cCmdExport::ExportFile()
{
  using ExportCommand::IsBoardOrSchematic;
  using ExportCommand::IsLibrary;
  using ExportCommand::IsSchematic;
  const QString keyword = QString::fromLatin1(ExportCommand::Keywords[kind]);
  oDrawing* drawing = GetDrawing();
  QString extension = kind == kindScript || kind == kindNetScript ? QStringLiteral(".scr") : QString();
  QString proposed = fileName;
  // The dialog appears for an empty name or one with wildcards, such as "*.txt"; a plain name goes
  // through without it.
  const int flags = afSave | afAskOverwrite | (HasWildcards(fileName) || fileName.isEmpty() ? afShowDialog : 0);
  // Asked without a name, the dialog offers the drawing's name with the extension of
  // what is written and that file type's filter; a typed name is taken as typed.
  if (fileName.isEmpty()) {
    extension = ExportCommand::ProposedExtension(kind);
    // Only the last suffix is replaced: for a part list, amp.v2.brd proposes amp.v2.txt. An
    // unsaved drawing without a path proposes no name.
    if (drawing && !drawing->GetFilePath().isEmpty())
      proposed = QFileInfo(drawing->GetFilePath()).completeBaseName() + extension;
  }
  QString chosen;
  // Leaving the dialog without a name is a normal end, not an error.
  if (!AskFileName(chosen, TR("Export ") + keyword, QStringLiteral("Project.Dir"),
                   KelvoRc.GetString(QStringLiteral("Project.Dir")), proposed, extension, flags) ||
      chosen.isEmpty())
    return csFinished;
  // These three checks cover the seven file kinds and also refuse a null drawing, which the code
  // below relies on when it uses the pointer unchecked. A new kind needs a place in one of them.
  if ((kind == kindScript || kind == kindDirectory) && !IsLibrary(drawing))
    return Error(TR("This Export option can only be used in a library!"));
  if ((kind == kindNetlist || kind == kindPartlist || kind == kindPinlist) && !IsBoardOrSchematic(drawing))
    return Error(TR("This Export option can only be used in a board or schematic!"));
  if ((kind == kindSpiceNetlist || kind == kindNetScript) && !IsSchematic(drawing))
    return Error(TR("This Export option can only be used in a schematic!"));
  // This has to come before the file is opened, because opening in mode "wt" empties an existing
  // file.
  if (!ExportCommand::MayWrite(keyword, chosen, kind, drawing))
    return Error(QString());
  cFile file(chosen, "wt");
  // The file access has said why the file did not open.
  if (!file.stream) {
    NoteOutputNotWritten(chosen);
    return Error(QString());
  }
  bool written = false;
  {
    // The enclosing block ends the busy cursor before the file is closed and the result is
    // reported.
    cBusyCursor busy(true);
    oAny* editObject = drawing->GetCurrentObject();
    // The scripts and the directory are made from the whole drawing, the net, part and pin lists
    // from the object being edited.
    switch (kind) {
    case kindScript:
      written = ExportLibraryScript(file, drawing);
      break;
    case kindDirectory:
      written = ExportLibraryDirectory(file, drawing);
      break;
    case kindNetlist:
      written = ExportNetlist(file, editObject);
      break;
    case kindSpiceNetlist:
      written = ExportSpiceNetlist(file, editObject);
      break;
    case kindPartlist:
      written = ExportPartList(file, editObject);
      break;
    case kindPinlist:
      written = ExportPinList(file, editObject);
      break;
    case kindNetScript:
      written = ExportNetScript(file, drawing);
      break;
    default:
      break;
    }
  }
  // Buffered output can still fail while closing, so success needs both the writer's result and a
  // clean close.
  const bool closed = file.Close() == 0;
  // Sent after a failure too, since the file on disk has changed by then.
  NotifyFileChanged(chosen);
  if (!written || !closed) {
    NoteOutputNotWritten(chosen);
    return Error(QString());
  }
  // As an exported image does: the user learns where the file went.
  ShowStatusMessage(TR("%1 written to %2").arg(keyword, QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath())));
  return csFinished;
}
