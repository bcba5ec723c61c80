#include "commands/d_group.h"

cCmdGroup::cCmdGroup()
{
}

cCommand::eCommandState cCmdGroup::Start()
{
  return csContinue;
}
