/*
 * Gathers the drawings, description and attributes of a design block, lets the user view and edit
 * them, and settles the file name on OK. The constructors start from an editor window, a block in
 * memory or a file; a failure sets a flag that makes Execute() return false at once. Ownership of
 * the block is the state to watch: the destructor deletes it unless it was handed on or an open
 * editor works on it. OK puts the entered data into the block and ends the dialog, while Edit
 * hands the block to the control panel first.
 */
#include "library/preparedbldialog.h"

#include "checks/consist.h"
#include "commands/undo.h"
#include "dialogs/filedialog.h"
#include "dialogs/u_attribute.h"
#include "dialogs/widgets/splitter.h"
#include "dialogs/widgets/treewidget.h"
#include "directories.h"
#include "editor/basewindow.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "editor/objectviewer.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_designblock.h"
#include "model/o_drawin.h"
#include "model/o_group.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "UI/ControlPanel/u_panel.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// BuildUi() adds attributes with these names as fixed rows.
const QStringList DesignBlockBuiltinAttributes = {QStringLiteral("BOARDSIZE"), QStringLiteral("LAYERS"),
                                                  QStringLiteral("AIRWIRES")};

namespace PrepareDblDetail {

// A block is made of parts: a board without elements and signals and a schematic
// without parts and modules give none.
bool HasDesignContent(const oDrawing* drawing)
{
  if (!drawing)
    return false;
  // Either kind of content is enough: a board with no elements but one signal counts.
  if (const oBoard* board = drawing->GetBoard())
    return !board->GetElements().IsEmpty() || !board->GetSignals().IsEmpty();
  if (const oSchematic* schematic = drawing->GetSchematic())
    return !schematic->GetParts().IsEmpty() || !schematic->GetModules().IsEmpty();
  return false;
}

QString FirstWritableFolder()
{
  return FindWritableFolder(GetDesignBlockDirectories());
}

// The block an open editor works on: that of the first schematic editor, else that of
// the first board editor.
const oDesignblock* EditedBlock()
{
  // The panel knows which block is being edited, so without a panel there is none to find.
  const cControlPanel* panel = cControlPanel::Existing();
  if (!panel)
    return nullptr;
  for (const char* kind : {".sch", ".brd"})
    if (auto* window = qobject_cast<cEditorWindow*>(FindWindowForFile(QLatin1String(kind), false)))
      return panel->FindDesignBlockEdit(window->GetDrawing());
  return nullptr;
}

} // namespace PrepareDblDetail

using namespace PrepareDblDetail;

cPrepareDblDialog::cPrepareDblDialog(cEditorWindow* window, bool selectionOnly, int mode)
    : cDialog(window, TR("Generate Design Block")), mode(mode)
{
  setObjectName(QStringLiteral("GenerateDesignBlock"));
  if (!window) {
    invalid = true;
    return;
  }
  // The block must exist before CollectDrawings(), which puts the drawings into it.
  block = new oDesignblock;
  ownsBlock = true;
  saveAs = true;
  // The folder stands in for the file name until Ok() has asked for one.
  fileName = FirstWritableFolder();
  CollectDrawings(window, selectionOnly);
  BuildUi(false);
  ShowPreviews(0, false);
}

// The dialog owns the block from here on, so even when a check below fails its deletion is left to
// the destructor. A caller that wants to keep the block has to call TakeDesignBlock().
cPrepareDblDialog::cPrepareDblDialog(oDesignblock* block, cEditorWindow* window, int mode)
    : cDialog(QApplication::activeWindow(), TR("Modify Design block")), ownsBlock(block != nullptr), mode(mode),
      block(block)
{
  if (!block) {
    ShowError(TR("Unable to load design block from file %1").arg(fileName));
    invalid = true;
    return;
  }
  if (block->IsUntitled()) {
    fileName = FirstWritableFolder();
    saveAs = true;
  } else {
    fileName = block->GetFileName();
  }
  if (fileName.isEmpty()) {
    ShowError(TR("Can't modify an unnamed Design Block"));
    invalid = true;
    return;
  }
  // The editors show the block's drawings: what they hold now is what the block gets.
  if (window && window->GetDrawing() && block->HasDrawing(window->GetDrawing()))
    CollectDrawings(window, false);
  BuildUi(true);
  ShowPreviews(0, false);
}

cPrepareDblDialog::cPrepareDblDialog(const QString& path, int mode)
    : cDialog(QApplication::activeWindow(), TR("Modify Design block")), mode(mode), fileName(path)
{
  if (path.isEmpty()) {
    ShowError(TR("Can't modify an unnamed Design Block"));
    invalid = true;
    return;
  }
  // A block from the program's own directories starts with "Save as...", so that OK asks for a
  // name in a writable folder.
  saveAs = cControlPanel::IsInProgramDirectories(path);
  block = LoadDesignBlockFile(path, false);
  if (!block) {
    ShowError(TR("Unable to load Design Block from file %1").arg(path));
    invalid = true;
    return;
  }
  ownsBlock = true;
  BuildUi(true);
  ShowPreviews(0, false);
}

cPrepareDblDialog::~cPrepareDblDialog()
{
  // After "Edit" the block belongs to the editors that show it.
  if (ownsBlock && block != EditedBlock())
    delete block;
}

// Finds the board and schematic behind the window, whichever of the two it shows, and puts them
// into the block. A failure sets invalid and returns; the constructors still build the dialog
// then, but Execute() refuses to run it.
void cPrepareDblDialog::CollectDrawings(cEditorWindow* window, bool selectionOnly)
{
  oDrawing* own = window->GetDrawing();
  oDrawing* partner = own ? own->GetPartnerDrawing(nullptr) : nullptr;
  oDrawing* board = nullptr;
  oDrawing* schematic = nullptr;
  if (own && own->GetBoard()) {
    board = own;
    schematic = partner && partner->GetSchematic() ? partner : nullptr;
  } else if (own && own->GetSchematic()) {
    schematic = own;
    board = partner && partner->GetBoard() ? partner : nullptr;
  }
  if (!board && !schematic) {
    invalid = true;
    return;
  }
  // Copies of the selections: only what is grouped, and nothing of a drawing without
  // a group. The block owns the copies, so they go with it.
  if (selectionOnly) {
    // After these two lines both pointers are copies or null, and the editors' own drawings are no
    // longer touched.
    board = board && board->GetGroup() ? CopyGroupToNewDrawing(board->GetBoard()) : nullptr;
    schematic = schematic && schematic->GetGroup() ? CopyGroupToNewDrawing(schematic->GetSchematic()) : nullptr;
  }
  // Whole drawings belong to the editors, so only copies are deleted. This may run only while
  // neither copy has gone to the block.
  auto dropCopies = [&] {
    if (selectionOnly) {
      delete board;
      delete schematic;
    }
    board = schematic = nullptr;
  };
  // A block is made of parts: with none there is nothing to save.
  if (!HasDesignContent(board) && !HasDesignContent(schematic)) {
    // Reached when neither drawing has content. One with content is enough, and the other then
    // goes along even if it is empty.
    dropCopies();
    invalid = true;
    return;
  }
  // Board and schematic have separate groups, so a part may be in one copy and missing from the
  // other. A single copy has no counterpart to compare with, and whole drawings are not checked
  // here.
  if (selectionOnly && board && schematic) {
    cConsistencyChecker check(board, schematic, nullptr);
    if (!check.RunConsistencyCheck()) {
      ShowError(TR("Internal error: selection is inconsistent!"));
      dropCopies();
      invalid = true;
      return;
    }
  }
  // A drawing the block refuses (it says why) stays with whoever had it.
  if (schematic && !block->HasDrawing(schematic)) {
    // The schematic goes first: if it is refused, neither copy has been handed over and both can
    // be deleted.
    if (!block->SetSchematic(schematic, selectionOnly)) {
      dropCopies();
      invalid = true;
      return;
    }
  }
  if (board && !block->HasDrawing(board)) {
    if (!block->AddDrawing(board, selectionOnly)) {
      // The schematic may belong to the block by now, and dropCopies() would delete it there too,
      // so only the refused board goes.
      if (selectionOnly)
        delete board;
      invalid = true;
    }
  }
}

// Needs the block with its drawings in place, as the previews and attribute rows are made from
// what it holds at this moment. For a new block the description starts empty.
void cPrepareDblDialog::BuildUi(bool modify)
{
  auto* main = new cSplitter(this);
  main->setOrientation(Qt::Horizontal);
  GetContentLayout()->addWidget(main);
  auto* first = new QWidget;
  auto* firstLayout = new QVBoxLayout(first);
  firstLayout->setContentsMargins(0, 0, 0, 0);
  main->addWidget(first);

  firstLayout->addWidget(new QLabel(TR("Description") + QLatin1Char(':')));
  description = new cHtmlEditor(first, TR("Description of design block"),
                                modify ? block->GetDescription() : QString(), false, DialogNoButtons);
  // The editor is a dialog by class; as a plain widget it lies inside the layout instead of
  // opening a window of its own.
  description->setWindowFlags(Qt::Widget);
  firstLayout->addWidget(description);
  // Escape rejects the embedded dialog, which would then vanish alone; passing this on closes the
  // whole dialog.
  connect(description, &QDialog::rejected, this, &QDialog::reject);

  // Mode 1 gets no previews. Their pointers stay null, which ShowPreviews() checks.
  if (mode != 1) {
    auto* previews = new cSplitter(main);
    previews->setOrientation(Qt::Vertical);
    main->addWidget(previews);
    if (oDrawing* schematic = block->GetSchematic(false)) {
      if (const oSchematic* top = schematic->GetSchematic()) {
        for (oSheet* sheet : top->GetAllSheets())
          sheets << sheet;
        sheetPreview = new cObjectViewer(nullptr, false, 0, 0);
        sheetPreview->setObjectName(QStringLiteral("sheetPreview"));
        // A list to pick from appears from two sheets on; below that the preview stands alone and
        // gets the first sheet from ShowPreviews().
        if (top->GetTotalSheetCount() < 2) {
          previews->addWidget(sheetPreview);
        } else {
          auto* sheetPart = new cSplitter(previews);
          sheetPart->setOrientation(Qt::Horizontal);
          sheetsTree = new QTreeWidget;
          sheetsTree->setObjectName(QStringLiteral("sheets"));
          sheetsTree->setHeaderLabels({TR("Sheets")});
          sheetsTree->setRootIsDecorated(false);
          // The rows follow the order of sheets, and UpdateSheet() uses a row's position as the
          // index into that list, so the tree must not be sorted.
          for (const oSheet* sheet : sheets) {
            const cSheetID id = sheet->GetSheetID();
            // Sheet 2 without a module reads "Sheet: 2", and sheet 1 of a module PSU reads "PSU:
            // 1".
            const QString owner = id.module.isEmpty() ? TR("Sheet") : id.module;
            new QTreeWidgetItem(sheetsTree, {owner + QStringLiteral(": ") + QString::number(id.number)});
          }
          sheetPart->addWidget(sheetsTree);
          sheetPart->addWidget(sheetPreview);
          previews->addWidget(sheetPart);
          connect(sheetsTree, &QTreeWidget::currentItemChanged, this,
                  [this](QTreeWidgetItem* row) { UpdateSheet(row); });
        }
      }
    }
    if (block->GetBoard(0, false)) {
      boardPreview = new cObjectViewer(nullptr, true, 0, 0);
      boardPreview->setObjectName(QStringLiteral("boardPreview"));
      previews->addWidget(boardPreview);
    }
  }

  firstLayout->addWidget(new QLabel(TR("Attributes") + QLatin1Char(':')));
  // An existing block shows the attribute values it came with.
  if (!modify)
    block->UpdateAttributes();
  attributes = new cMenuAttributes(first, QStringLiteral("*"), alGlobal, nullptr, DialogNoButtons);
  attributes->setWindowFlags(Qt::Widget);
  const QHash<QString, QString>& table = block->GetAttributes();
  for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
    const bool builtin = DesignBlockBuiltinAttributes.contains(it.key());
    attributes->AddAttribute(builtin ? afFixed : 0, it.key(), it.value(), it.value(), !builtin);
  }
  firstLayout->addWidget(attributes);
  connect(attributes, &QDialog::rejected, this, &QDialog::reject);

  if (modify && mode == 2) {
    QPushButton* edit = AddButton(TR("Edit"), QDialogButtonBox::ActionRole);
    connect(edit, &QPushButton::clicked, this, &cPrepareDblDialog::StartEdit);
  }
  SetDialogName(QStringLiteral("SaveDesignblock"), QSize(1028, 720));
  SetSaveAs(saveAs);
}

void cPrepareDblDialog::SetSaveAs(bool on)
{
  // The flag does more than name the button: Ok() uses it to decide whether the file dialog is
  // shown.
  saveAs = on;
  if (GetOkButton())
    GetOkButton()->setText(on ? TR("Save as...") : TR("Save"));
}

void cPrepareDblDialog::ShowPreviews(int sheetIndex, bool sheetOnly)
{
  if (!block)
    return;
  // The range test also covers an empty sheet list and the -1 that the tree gives for a row that
  // is not at top level.
  if (sheetPreview && block->GetSchematic(false) && sheetIndex >= 0 && sheetIndex < sheets.size())
    sheetPreview->SetObject(sheets.at(sheetIndex));
  // A change of sheet leaves the board preview as it is.
  if (sheetOnly)
    return;
  if (oDrawing* board = boardPreview ? block->GetBoard(0, false) : nullptr)
    boardPreview->SetObject(board->GetBoard());
}

void cPrepareDblDialog::UpdateSheet(QTreeWidgetItem* Item)
{
  if (Item && sheetsTree)
    ShowPreviews(sheetsTree->indexOfTopLevelItem(Item), true);
}

void cPrepareDblDialog::ApplyToDesignBlock()
{
  // Column 0 is the name and column 1 the value. If two rows have the same name, the lower one
  // wins.
  QHash<QString, QString> table;
  for (int i = 0; i < attributes->GetTree()->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = attributes->GetTree()->topLevelItem(i);
    table.insert(row->text(0), row->text(1));
  }
  block->SetAttributes(table);
  block->ChangeDescription(description->GetText());
  block->SetFileName(fileName);
}

bool cPrepareDblDialog::Execute(const QPoint& position)
{
  if (invalid)
    return false;
  return cDialog::Execute(position);
}

// From here on the destructor leaves the block alone. After a successful Edit the result is the
// block that the editors show; if they did not take it, the result is null.
oDesignblock* cPrepareDblDialog::TakeDesignBlock()
{
  ownsBlock = false;
  return block;
}

QString cPrepareDblDialog::GetFileName() const
{
  return fileName;
}

void cPrepareDblDialog::Ok()
{
  // After Edit the block is already in the editors, so no file name is asked for.
  if (!editStarted) {
    QString chosen;
    const QString folder = FirstWritableFolder();
    int flags = afSave | afNoFolderMemory | afCheckExtension;
    QString proposal;
    // Only the name part is proposed, because the folder is the writable one: a block opened from
    // a program directory is offered there under its old name.
    if (saveAs) {
      // A new block's file name is still its folder: nothing to propose then.
      proposal = ComparePaths(fileName, folder) == 0 ? QString() : GetFileNamePart(fileName);
      flags |= afShowDialog | afAskOverwrite;
    } else {
      proposal = fileName;
      // Normally the name is taken as it is; a wildcard asks.
      if (proposal.contains(QLatin1Char('*')) || proposal.contains(QLatin1Char('?')))
        flags |= afShowDialog;
      // Writing back to the block's own file needs no question, but a different name may belong to
      // another file.
      if (ComparePaths(proposal, block->GetFileName()) != 0)
        flags |= afAskOverwrite;
    }
    // Cancelling leaves the dialog open, with the block and the file name unchanged.
    if (!AskFileName(chosen, TR("Select a file name for the design block"), QString(), folder, proposal,
                     QStringLiteral(".dbl"), flags) ||
        chosen.isEmpty())
      return;
    fileName = AddFileExtension(chosen, QStringLiteral(".dbl"));
  }
  ApplyToDesignBlock();
  cDialog::Ok();
}

void cPrepareDblDialog::StartEdit()
{
  ApplyToDesignBlock();
  // This is read before the hand-over, as the block may be gone afterwards.
  const bool modified = block->IsModified();
  // The control panel takes the block, into the editors it opens, or discards it when
  // a window refuses to give up its drawing: either way it is no longer this dialog's.
  oDesignblock* handed = block;
  QWidget* shown = ShowDesignBlock(handed);
  ownsBlock = false;
  const cControlPanel* panel = cControlPanel::Existing();
  auto* window = qobject_cast<cEditorWindow*>(shown);
  // The block may have been deleted by now, so its pointer is compared but not followed.
  if (!panel || panel->GetDesignBlockEdit() != handed || !window) {
    // With null here TakeDesignBlock() cannot give out a block that the panel has discarded.
    block = nullptr;
    reject();
    return;
  }
  editStarted = true;
  // Changes made in this dialog are not steps in the editor's undo log, so the log is told
  // separately that there is something unsaved.
  if (modified && window->GetDrawWindow()) {
    cUndoHandler& log = window->GetDrawWindow()->GetUndoHandler();
    log.SetUnsavedPosition();
    log.UpdateUndoState(1);
  }
  Ok();
}
