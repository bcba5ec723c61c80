#include "commands/d_assign.h"

#include "commands/u_fkeys.h"
#include "editor/editorwindow.h"

#include <QStringList>

cCmdAssign::cCmdAssign()
{
}

cCommand::eCommandState cCmdAssign::Start()
{
  return csContinue;
}

cCommand::eCommandState cCmdAssign::WordParameter(const QString& text)
{
  if (!m_haveKey) {
    // The parser says what is wrong with the key.
    if (!ParseFunctionKey(text, true, false))
      return csError;
    m_text1 = text;
    m_haveKey = true;
    return csNotForMe;
  }
  if (!m_text2.isEmpty())
    m_text2 += QLatin1Char(' ');
  m_text2 += text;
  return csNotForMe;
}

// The list of assignments without a key word is the dialog's, which is not here yet.
cCommand::eCommandState cCmdAssign::AfterParameters()
{
  return NotAvailable();
}

void cCmdAssign::Finish()
{
  if (!m_haveKey)
    return;
  // No command text unbinds the key.
  if (cEditorWindow* window = GetEditorWindow())
    window->ApplyKeyAssignments(QStringList{m_text1, m_text2}, true);
}
