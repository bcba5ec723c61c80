/*
 * Checks what a command is about to work on: whether its window's document may be changed, and
 * which instance on the current sheet a typed word names. Both report problems through the
 * command's own Error.
 */
#include "commands/spicepicking.h"

#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_sheet.h"
#include "texttools.h"

bool SpicePicking::RefuseReadOnlyDocument(cCommand& command)
{
  cEditorWindow* window = command.GetEditorWindow();
  if (!window || !window->IsReadOnlyResource())
    return false;
  command.Error(TR("Resources and example files are opened in read-only mode. Choose File->Save As? to use this "
                   "feature and save changes to this document."));
  return true;
}

oInstance* SpicePicking::FindNamedInstance(cCommand& command, const QString& word, cCommand::eCommandState& state)
{
  oDrawing* drawing = command.GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  QString message;
  oAny* found = sheet ? sheet->FindObjectByName(ToUpperAscii(word), message) : nullptr;
  if (!found) {
    command.Error(message);
    state = cCommand::csContinue;
    return nullptr;
  }
  // Set before the kind of object is known, so it also stands when an instance is returned; the
  // pointer has to be tested first.
  state = cCommand::csError;
  return found->ToInstance();
}
