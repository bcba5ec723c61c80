// What the file items of the control panel's tree do beyond opening: their context
// menus, the work they hand to the editor windows (scripts, user programs, design
// rules, library updates, design block pastes), printing texts, editing design rules
// and design block descriptions in place, and examples of the program's own that are
// opened as copies so that they are never changed.
#include "UI/ControlPanel/u_panel_items.h"

#include "checks/d_drc.h"
#include "checks/designrules.h"
#include "commands/commands.h"
#include "dialogs/filedialog.h"
#include "directories.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "languages.h"
#include "library/preparedbldialog.h"
#include "messages.h"
#include "model/o_designblock.h"
#include "model/o_drawin.h"
#include "print/print.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_fileops.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMenu>

#include <memory>

// Passing an extension instead of a path makes FindWindowForFile look for a window by file type.
// The cast yields null both when no window is found and when the one found is not an editor
// window, so callers have a single case to test.
cEditorWindow* FirstPanelEditor(const char* extension)
{
  return qobject_cast<cEditorWindow*>(FindWindowForFile(QLatin1String(extension), false));
}

// The command is queued in the editor with the word as its name argument, not run before this
// returns. Without an open editor for the extension nothing happens and nothing is reported.
void RunInPanelEditor(const char* extension, int command, const QString& word)
{
  if (cEditorWindow* window = FirstPanelEditor(extension))
    window->QueueCommandWithName(command, word);
}

namespace PanelActionState {
cEditorWindow* FirstEditor(const char* extension)
{
  return FirstPanelEditor(extension);
}

bool IsOpen(const char* extension)
{
  return FirstPanelEditor(extension) != nullptr;
}

void RunInEditor(const char* extension, int command, const QString& path)
{
  RunInPanelEditor(extension, command, path);
}

// The extension is expected with its leading dot and in either case: ".BRD" counts as a design,
// "brd" does not.
bool IsDesignExtension(const QString& extension)
{
  return extension.compare(QLatin1String(".brd"), Qt::CaseInsensitive) == 0 ||
         extension.compare(QLatin1String(".sch"), Qt::CaseInsensitive) == 0;
}

// A file the program brings along, not a copy of one made in its temporary folder.
bool IsProgramExample(const QString& path)
{
  return IsInProgramFolder(path) && !cTempFolder::Instance().Contains(path);
}

// The file copied into the emptied temporary subfolder; empty when the copy failed.
QString CopyIntoTempFolder(const QString& path, const QString& subfolder)
{
  // The subfolder is emptied first, so it holds just the latest copy. With the subfolder "dru", a
  // file default.dru ends up as dru/default.dru below the temporary folder.
  cTempFolder& temp = cTempFolder::Instance();
  temp.ClearSubFolder(subfolder);
  const QString folder = temp.GetSubFolder(subfolder);
  const QString copy = folder + QLatin1Char('/') + GetFileNamePart(path);
  cFileOperation operation(cControlPanel::Existing(), false);
  // Success reported by the operation is not enough: the copy must also exist on disk before its
  // name is handed out. No message is shown here; callers test for the empty string.
  return operation.Execute(path, copy, false) && QFileInfo::exists(copy) ? copy : QString();
}

// Returns the menu it was given, so that calls can be nested: the base menu goes in, gains a
// separator and Print, and can go straight on to WithEditorEntries.
QMenu* WithTextEntries(cPanelTreeFile* item, QMenu* menu)
{
  menu->addSeparator();
  item->AddMenuEntry(menu, TR("&Print"), SLOT(Print()));
  return menu;
}

// The three entries that send the file to the schematic, board and library editors.
QMenu* WithEditorEntries(cPanelTreeFile* item, QMenu* menu, const QString& schematic, const QString& board,
                         const QString& library, const char* inSchematic, const char* inBoard, const char* inLibrary)
{
  // IsOpen is asked while the menu is being built. The slots look the editor up again when they
  // run, so a window closed in between merely leaves the command unqueued.
  menu->addSeparator();
  item->AddMenuEntry(menu, schematic, inSchematic, IsOpen(".sch"));
  item->AddMenuEntry(menu, board, inBoard, IsOpen(".brd"));
  item->AddMenuEntry(menu, library, inLibrary, IsOpen(".lbr"));
  return menu;
}
}  // namespace PanelActionState

// ---- Examples

QString cPanelTreeFile::ExampleCopy()
{
  using namespace PanelActionState;
  // The user's own files and copies already made in the temporary folder come back unchanged, so a
  // caller can open whatever is returned. An empty result means that a window refused to close or
  // that copying failed.
  if (!IsProgramExample(path))
    return path;
  const bool design = IsDesignExtension(GetFileExtension(path));
  if (design) {
    // The example's board and schematic come as a pair: both windows give theirs up.
    for (const char* extension : {".brd", ".sch"})
      if (QWidget* window = FindWindowForFile(QLatin1String(extension), false); window && !window->close())
        return QString();
  } else if (QWidget* window = FindWindowForFile(path, false); window && !window->close()) {
    return QString();
  }
  // GetFileExtension includes the dot, so "demo.brd" with its 8 characters loses 4 and gives the
  // subfolder "demo".
  const QString name = GetFileNamePart(path);
  const QString base = name.left(name.size() - GetFileExtension(name).size());
  cTempFolder& temp = cTempFolder::Instance();
  // Emptied only after the windows above have agreed to close; a refusal returns earlier and
  // leaves the previous copy in place.
  temp.ClearSubFolder(base);
  const QString folder = temp.GetSubFolder(base);
  cFileOperation operation(treeWidget(), false);
  QString copy;
  bool copied;
  if (design) {
    // For a design the whole folder is copied, which brings the matching board or schematic along.
    // The folder keeps its own name below the target: demo/demo.brd is opened as
    // demo/demo/demo.brd in the temporary folder.
    const QString exampleFolder = QFileInfo(path).absolutePath();
    copied = operation.Execute(exampleFolder, folder, false);
    copy = folder + QLatin1Char('/') + QFileInfo(exampleFolder).fileName() + QLatin1Char('/') + name;
  } else {
    copy = folder + QLatin1Char('/') + name;
    copied = operation.Execute(path, copy, false);
  }
  if (!copied) {
    ShowError(operation.ErrorText());
    return QString();
  }
  return copy;
}

// ---- Texts

QMenu* cPanelTreeFileTxt::ContextMenu()
{
  return PanelActionState::WithTextEntries(this, cPanelTreeFile::ContextMenu());
}

void cPanelTreeFileTxt::Print()
{
  // The dialog comes first: when it answers false, the file is not even opened.
  if (!PrintTextWithDialog(cControlPanel::Existing(), path, true))
    return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return;
  // Printed as it is stored: every byte one character.
  const QString text = QString::fromLatin1(file.readAll());
  const QString fontSetting = KelvoRc.GetString(QStringLiteral("Txt.Font"));
  // Courier 11 stays in force when Txt.Font is empty; otherwise the setting is read in the text
  // form that QFont::fromString understands.
  QFont font(QStringLiteral("Courier"), 11);
  if (!fontSetting.isEmpty())
    font.fromString(fontSetting);
  PrintText(path, text, font);
}

// ---- Scripts and user programs

QMenu* cPanelTreeFileScr::ContextMenu()
{
  // Built from the inside out: the common file entries, then Print, then the three editors, with a
  // separator before each added group.
  return PanelActionState::WithEditorEntries(
      this, PanelActionState::WithTextEntries(this, cPanelTreeFile::ContextMenu()), TR("Execute in &Schematic"),
      TR("Execute in &Board"), TR("Execute in &Library"), SLOT(ExecInSch()), SLOT(ExecInBrd()), SLOT(ExecInLbr()));
}

// The three slots differ only in the extension that picks the editor. Scripts go out as cmdScript,
// while the user programs below use cmdRun.
void cPanelTreeFileScr::ExecInBrd() { PanelActionState::RunInEditor(".brd", cmdScript, path); }
void cPanelTreeFileScr::ExecInSch() { PanelActionState::RunInEditor(".sch", cmdScript, path); }
void cPanelTreeFileScr::ExecInLbr() { PanelActionState::RunInEditor(".lbr", cmdScript, path); }

QMenu* cPanelTreeFileUlp::ContextMenu()
{
  return PanelActionState::WithEditorEntries(
      this, PanelActionState::WithTextEntries(this, cPanelTreeFile::ContextMenu()), TR("Run in &Schematic"),
      TR("Run in &Board"), TR("Run in &Library"), SLOT(RunInSch()), SLOT(RunInBrd()), SLOT(RunInLbr()));
}

void cPanelTreeFileUlp::RunInBrd() { PanelActionState::RunInEditor(".brd", cmdRun, path); }
void cPanelTreeFileUlp::RunInSch() { PanelActionState::RunInEditor(".sch", cmdRun, path); }
void cPanelTreeFileUlp::RunInLbr() { PanelActionState::RunInEditor(".lbr", cmdRun, path); }

// ---- Design rules

QMenu* cPanelTreeFileDru::ContextMenu()
{
  QMenu* menu = cPanelTreeFile::ContextMenu();
  menu->addSeparator();
  AddMenuEntry(menu, TR("Load into &Board"), SLOT(LoadIntoBrd()), PanelActionState::IsOpen(".brd"));
  return menu;
}

void cPanelTreeFileDru::LoadIntoBrd()
{
  // The board window comes to the front only if its drawing took the rules; a window without a
  // drawing is left alone.
  cEditorWindow* board = PanelActionState::FirstEditor(".brd");
  if (board && board->GetDrawing() && board->GetDrawing()->LoadDesignRules(path, false))
    ActivateWindow(board, false);
}

// The user's own rules are edited and written back to their file. An example is read from a
// temporary copy, or from its original place if copying failed, and its result goes to a newly
// chosen name.
void cPanelTreeFileDru::DefaultAction()
{
  using namespace PanelActionState;
  const bool example = IsProgramExample(path);
  QString file = path;
  if (example) {
    const QString copy = CopyIntoTempFolder(path, QStringLiteral("dru"));
    if (!copy.isEmpty())
      file = copy;
  }
  cDesignRules rules;
  if (!rules.ReadDruFile(file))
    return;
  // The dialog works on a second object, so the rules as read remain available for the comparison
  // that follows.
  cDesignRules edited = rules;
  if (!ShowDesignRulesDialog(cControlPanel::Existing(), edited, nullptr, example))
    return;
  // Unchanged rules of the user's are not written again. An example goes on to the file dialog
  // even without a change.
  if (!example && !edited.Differs(rules))
    return;
  if (example) {
    // The program's own rules stay as they came: the edited ones go to a file of the
    // user's.
    QString chosen;
    const QString name = GetFileNamePart(path);
    if (!AskFileName(chosen, TR("Save as"), QString(), FindWritableFolder(GetDesignRulesDirectories()), name,
                     GetFileExtension(name), afShowDialog | afSave | afNoFolderMemory | afCheckExtension | afAskOverwrite) ||
        chosen.isEmpty())
      return;
    // Native separators become forward slashes, so on Windows C:\rules\a.dru is written and
    // announced as C:/rules/a.dru.
    file = QDir::fromNativeSeparators(chosen);
  }
  // The file is the item's own path or the name just chosen, not the temporary copy. The change is
  // announced only once the write has succeeded.
  if (edited.WriteDruFile(file))
    NotifyFileChanged(file);
}

// ---- Design blocks

cPanelTreeFileDbl::~cPanelTreeFileDbl()
{
  // The item owns its block; for an item without one the pointer is null and the delete does
  // nothing.
  delete block;
}

QMenu* cPanelTreeFileDbl::ContextMenu()
{
  using namespace PanelActionState;
  QMenu* menu = cPanelTreeFile::ContextMenu();
  // Without a block, or with one that holds neither board nor schematic, there is nothing to paste
  // and the common menu is returned as it is.
  if (!block)
    return menu;
  const bool hasBoard = block->GetBoardCount() > 0;
  const bool hasSchematic = block->GetSchematic(false) != nullptr;
  if (!hasBoard && !hasSchematic)
    return menu;
  menu->addSeparator();
  // A block with both parts can go to either editor, so one open window of the two is enough. With
  // a single part, only the matching editor counts.
  if (hasBoard && hasSchematic)
    AddMenuEntry(menu, TR("&Add to drawing"), SLOT(PasteToDrawing()), IsOpen(".sch") || IsOpen(".brd"));
  else if (hasBoard)
    AddMenuEntry(menu, TR("&Add to board"), SLOT(PasteToDrawing()), IsOpen(".brd"));
  else
    AddMenuEntry(menu, TR("&Add to schematic"), SLOT(PasteToDrawing()), IsOpen(".sch"));
  return menu;
}

void cPanelTreeFileDbl::PasteToDrawing()
{
  using namespace PanelActionState;
  if (!block)
    return;
  // The board editor is preferred. A block with both parts goes to the schematic editor when no
  // board is open, and a block with a schematic only never looks for a board.
  cEditorWindow* target = nullptr;
  if (block->GetBoardCount() > 0)
    target = FirstEditor(".brd");
  if (!target && block->GetSchematic(false))
    target = FirstEditor(".sch");
  if (!target)
    return;
  ActivateWindow(target, false);
  // Put at the front in reverse: they run as PASTE dbl <file>.
  target->QueueEventFirst(new cEvent(evEndOfLine));
  target->QueueEventFirst(new cEvent(evWord, path));
  target->QueueEventFirst(new cEvent(evWord, QStringLiteral("dbl")));
  target->QueueEventFirst(new cEvent(cmdPaste));
}

void cPanelTreeFileDbl::DefaultAction()
{
  QString file = path;
  if (PanelActionState::IsProgramExample(path)) {
    const QString copy = PanelActionState::CopyIntoTempFolder(path, QStringLiteral("dbl"));
    if (!copy.isEmpty())
      file = copy;
  }
  cPrepareDblDialog dialog(file, 2);
  // Nothing is written when the dialog is cancelled or when it reports that editing was started.
  if (!dialog.Execute() || dialog.IsEditStarted())
    return;
  // The block taken from the dialog is owned here and freed on every way out. It is written under
  // the dialog's file name, which need not be the one passed in.
  const std::unique_ptr<oDesignblock> edited(dialog.TakeDesignBlock());
  if (edited && edited->WriteFile(dialog.GetFileName(), true))
    NotifyFileChanged(dialog.GetFileName());
}

// ---- Libraries

QMenu* cPanelTreeFileLbr::ContextMenu()
{
  using namespace PanelActionState;
  QMenu* menu = cPanelTreeFile::ContextMenu();
  menu->addSeparator();
  QAction* use = AddMenuEntry(menu, TR("&Use"), SLOT(ToggleUsed()));
  // The check mark is set from IsUsed each time the menu is built, so it shows the state at that
  // moment.
  use->setCheckable(true);
  use->setChecked(IsUsed());
  AddMenuEntry(menu, TR("U&pdate"), SLOT(UpdateInBrdOrSch()), IsOpen(".sch") || IsOpen(".brd"));
  AddMenuEntry(menu, TR("Update in &Library"), SLOT(UpdateInLbr()), IsOpen(".lbr"));
  // Two separate conditions: the location decides on deleting, copying the URN and copying to
  // another folder, while the library's own managed flag chooses between viewing on the web and
  // creating a managed library.
  if (location.IsManaged()) {
    AddMenuEntry(menu, TR("Delete Library"), SLOT(DeleteLibrary()));
    AddMenuEntry(menu, TR("Copy URN"), SLOT(CopyUrnToClipboard()));
    AddMenuEntry(menu, TR("Copy to Another &Managed Folder"), SLOT(CopyManagedLibrary()));
  }
  menu->addSeparator();
  if (managed)
    AddMenuEntry(menu, TR("View on &Web"), SLOT(ViewOnWeb()));
  else
    AddMenuEntry(menu, TR("Create &managed library"), SLOT(CreateManagedLibrary()));
  return menu;
}

void cPanelTreeFileLbr::UpdateInBrdOrSch()
{
  using namespace PanelActionState;
  // A schematic with a partner window gets the only command. A schematic without one is updated
  // and an open board as well; with no schematic, the board alone is tried.
  if (cEditorWindow* schematic = FirstEditor(".sch")) {
    schematic->QueueCommandWithName(cmdUpdate, path);
    // Annotation carries the update to the schematic's board.
    if (schematic->GetPartnerWindow())
      return;
  }
  RunInEditor(".brd", cmdUpdate, path);
}

void cPanelTreeFileLbr::UpdateInLbr()
{
  PanelActionState::RunInEditor(".lbr", cmdUpdate, path);
}
