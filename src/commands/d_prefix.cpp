/*
 * Changes the name prefix of the device set or module being edited. Start refuses other drawings;
 * a typed word, or else the prompt in AfterParameters, fills m_text and sets m_given. The drawing
 * itself changes only in Finish, within one undo step.
 */
#include "commands/d_prefix.h"

#include "dialogs/u_dialog.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_module.h"
#include "texttools.h"
#include "u_ctrl/commandtext.h"

#include <QPoint>
#include <QString>

namespace PrefixCommand {

// "&" joins part and gate names, so a prefix must not hold it.
bool IsValidPrefix(const QString& prefix)
{
  // An empty prefix is legal and must be let through before the name check sees it.
  return prefix.isEmpty() || IsValidObjectName(prefix, TR("prefix"), nullptr, ncmNoAmpersand);
}

} // namespace PrefixCommand

using namespace PrefixCommand;

cCmdPrefix::cCmdPrefix()
{
}

cCommand::eCommandState cCmdPrefix::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || (!drawing->GetCurrentDeviceSet() && !drawing->GetCurrentModule()))
    return Error(TR("The Prefix command can only be used in a device or in a module!"));
  return csContinue;
}

cCommand::eCommandState cCmdPrefix::WordParameter(const QString& text)
{
  if (!IsValidPrefix(text))
    return csError;
  m_text = text;
  // Since an empty text is a legal prefix, m_text alone cannot tell Finish whether a prefix was
  // given; this flag does.
  m_given = true;
  return csFinished;
}

cCommand::eCommandState cCmdPrefix::AfterParameters()
{
  oDrawing* drawing = GetDrawing();
  const oDeviceSet* deviceSet = drawing->GetCurrentDeviceSet();
  const oModule* module = drawing->GetCurrentModule();
  // The device set goes before the module, as in Finish, so the prompt shows the value that will
  // be replaced.
  const QString current = deviceSet ? GetDevicePrefix(deviceSet) : module ? module->GetPrefix() : QString();
  cStringDialog prompt(editorWindow, TR("Prefix"), TR("New prefix: "), current, -1, cObjectNameValidator::Instance());
  if (!prompt.Execute(QPoint(-1, -1)))
    return Error(QString());
  m_text = prompt.GetText();
  m_given = true;
  return csFinished;
}

void cCmdPrefix::Finish()
{
  oDrawing* drawing = GetDrawing();
  // "PREFIX;" ends before any prefix was given or asked for: nothing is cleared.
  if (!drawing || !m_given || !IsValidPrefix(m_text))
    return;
  oDeviceSet* deviceSet = drawing->GetCurrentDeviceSet();
  oModule* module = deviceSet ? nullptr : drawing->GetCurrentModule();
  if (!deviceSet && !module)
    return;
  // Typed and prompted texts meet here, so both end up in upper case: "ic" is set as "IC".
  const QString prefix = ToUpperAscii(m_text);
  drawing->BeginUndoStep(GetCommandLine(QString()));
  if (deviceSet)
    deviceSet->SetPrefix(prefix);
  else
    module->ChangePrefix(prefix);
  drawing->EndUndoStep();
  emit RefreshEditorWindowCore(false);
}
