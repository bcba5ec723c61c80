#include "commands/d_help.h"

#include "kelvoassert.h"
#include "messages.h"

cCmdHelp::cCmdHelp() = default;

cCommand::eCommandState cCmdHelp::WordParameter(const QString& text)
{
  // Only the first word names a command; the rest of the line is not read.
  m_text = text;
  return csFinished;
}

cCommand::eCommandState cCmdHelp::AfterParameters()
{
  return csFinished;
}

void cCmdHelp::Finish()
{
  if (m_text.isEmpty()) {
    emit RequestHelp(0);
    return;
  }
  const int code = GetCommandCode(m_text);
  if (!code) {
    ShowError(TR("No help available for '%1'").arg(m_text));
    return;
  }
  emit RequestHelp(GetCommandHelpTopic(code));
}
