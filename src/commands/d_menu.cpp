#include "commands/d_menu.h"

#include "kelvoassert.h"

cCmdMenu::cCmdMenu() = default;

cCommand::eCommandState cCmdMenu::Start()
{
  SetPrompt(TR("Type in the new menu contents"));
  return csContinue;
}

cCommand::eCommandState cCmdMenu::WordParameter(const QString& text)
{
  m_list.append(text);
  // The end of the line then finishes the command.
  return csNotForMe;
}

void cCmdMenu::Finish()
{
  emit SetCommandTexts(&m_list);
}
