/*
 * Open loads the documents, links them if the board has no partner yet, and only then builds the
 * windows over them. Close takes this down in reverse: commands, windows, link. The accessors
 * reach a drawing through its window, so they give null before Open and after Close, while the
 * document references stay set.
 */
#include "linked_pair_windows.h"

#include "Document/DocumentLink.h"
#include "Document/DocumentManager.h"
#include "checks/o_projec.h"
#include "commands/commands.h"
#include "editor/editorwindow.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "optionvariables.h"

cLinkedPairWindows::cLinkedPairWindows() : savedGroupDefault(OptionVariables.groupDefault)
{
  OptionVariables.groupDefault = false;
}

cLinkedPairWindows::~cLinkedPairWindows()
{
  // The commands end while grouping is still off; the user's value returns only once the windows
  // are gone.
  Close();
  OptionVariables.groupDefault = savedGroupDefault;
}

void cLinkedPairWindows::Open(const QString& boardPath, const QString& schematicPath)
{
  schematicDocument = cDocumentManager::Instance().OpenDocumentByPath(schematicPath.toStdString(), 0);
  if (!boardPath.isEmpty()) {
    boardDocument = cDocumentManager::Instance().OpenDocumentByPath(boardPath.toStdString(), 0);
    // A board that already has a partner is not linked again; link then stays null and Close has
    // no link to undo.
    if (boardDocument && schematicDocument && !boardDocument->GetDrawing()->GetPartner())
      link = cDocumentManager::Instance().LinkDocuments({boardDocument, schematicDocument});
    boardWindow = std::make_unique<cEditorWindow>(wkBoard);
    boardWindow->SetDocument(boardDocument);
    ClearCommandQueue(boardWindow->GetQueue());
  }
  schematicWindow = std::make_unique<cEditorWindow>(wkSchematic);
  schematicWindow->SetDocument(schematicDocument);
  ClearCommandQueue(schematicWindow->GetQueue());
  if (oSchematic* content = schematic() ? schematic()->GetSchematic() : nullptr)
    if (oSheet* first = content->GetSheet(1))
      schematicWindow->EditSheet(first->GetSheetID());
  if (boardWindow && board())
    if (oProject* project = board()->GetProject())
      project->CheckConsistency(true);
}

void cLinkedPairWindows::Close()
{
  if (boardWindow)
    boardWindow->EndCommand(true);
  if (schematicWindow)
    schematicWindow->EndCommand(true);
  // The windows go before the link is undone. The resets make a second Close, such as the
  // destructor's, do nothing.
  boardWindow.reset();
  schematicWindow.reset();
  if (link)
    cDocumentManager::Instance().UnlinkDocuments(link);
  link.reset();
}

oDrawing* cLinkedPairWindows::board() const
{
  return boardWindow ? boardWindow->GetDrawing() : nullptr;
}

oDrawing* cLinkedPairWindows::schematic() const
{
  return schematicWindow ? schematicWindow->GetDrawing() : nullptr;
}
