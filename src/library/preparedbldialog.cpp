#include "library/preparedbldialog.h"

#include "dialogs/filedialog.h"
#include "directories.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_designblock.h"
#include "model/o_drawin.h"
#include "model/o_group.h"
#include "model/o_schema.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

cPrepareDblDialog::cPrepareDblDialog(oDesignblock* block, QWidget* parent)
  : cDialog(parent, TR("Modify Design block")), block(block)
{
  if (block)
    fileName = block->GetFileName();
  invalid = !block;
  BuildDescription();
}

cPrepareDblDialog::cPrepareDblDialog(cEditorWindow* window, bool selectionOnly)
  : cDialog(window, TR("Generate Design Block"))
{
  setObjectName(QStringLiteral("GenerateDesignBlock"));
  if (!window) {
    invalid = true;
    return;
  }
  block = new oDesignblock;
  ownsBlock = true;
  saveAs = true;
  fileName = FindWritableFolder(GetDesignBlockDirectories());
  CollectDrawings(window, selectionOnly);
  BuildDescription();
  if (GetOkButton())
    GetOkButton()->setText(TR("Save as..."));
}

cPrepareDblDialog::~cPrepareDblDialog()
{
  if (ownsBlock)
    delete block;
}

void cPrepareDblDialog::BuildDescription()
{
  QVBoxLayout* layout = GetContentLayout();
  description = new QPlainTextEdit(this);
  description->setObjectName(QStringLiteral("description"));
  if (block && !ownsBlock)
    description->setPlainText(block->GetDescription());
  auto* label = new QLabel(TR("&Description:"), this);
  label->setBuddy(description);
  if (layout) {
    layout->addWidget(label);
    layout->addWidget(description);
  }
}

namespace PrepareDblDetail {

// A block is made of parts: a board without elements and signals and a schematic
// without parts and modules give none.
bool HasDesignContent(const oDrawing* drawing)
{
  if (!drawing)
    return false;
  if (const oBoard* board = drawing->GetBoard())
    return !board->GetElements().IsEmpty() || !board->GetSignals().IsEmpty();
  if (const oSchematic* schematic = drawing->GetSchematic())
    return !schematic->GetParts().IsEmpty() || !schematic->GetModules().IsEmpty();
  return false;
}

}  // namespace PrepareDblDetail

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
  // The copies of the selections are the block's own; the drawings themselves stay
  // with their windows.
  if (selectionOnly) {
    board = board ? CopyGroupToNewDrawing(board->GetBoard()) : nullptr;
    schematic = schematic ? CopyGroupToNewDrawing(schematic->GetSchematic()) : nullptr;
  }
  if (!PrepareDblDetail::HasDesignContent(board) && !PrepareDblDetail::HasDesignContent(schematic)) {
    if (selectionOnly) {
      delete board;
      delete schematic;
    }
    invalid = true;
    return;
  }
  // A drawing the block refuses stays with whoever had it: the window, or here.
  if (schematic && !block->SetSchematic(schematic, selectionOnly)) {
    if (selectionOnly) {
      delete schematic;
      delete board;
    }
    invalid = true;
    return;
  }
  if (board && !block->AddDrawing(board, selectionOnly)) {
    if (selectionOnly)
      delete board;
    invalid = true;
  }
}

bool cPrepareDblDialog::Execute(const QPoint& position)
{
  if (invalid)
    return false;
  return cDialog::Execute(position);
}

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
  if (saveAs) {
    QString chosen;
    const QString folder = FindWritableFolder(GetDesignBlockDirectories());
    // The proposal is the name part: a new block's file name is still its folder.
    const QString proposal = ComparePaths(fileName, folder) == 0 ? QString() : GetFileNamePart(fileName);
    if (!AskFileName(chosen, TR("Select a file name for the design block"), QString(), folder, proposal,
                     QStringLiteral(".dbl"), afShowDialog | afSave | afNoFolderMemory | afAskOverwrite))
      return;
    fileName = AddFileExtension(chosen, QStringLiteral(".dbl"));
  }
  // The block marks itself modified only when the text really changed.
  if (block) {
    block->ChangeDescription(description->toPlainText());
    if (saveAs)
      block->SetFileName(fileName);
  }
  cDialog::Ok();
}
