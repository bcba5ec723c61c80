/*
 * Start ends in NotAvailable at once, without touching m_objects.
 */
#include "commands/d_ripup.h"

cCmdRipup::cCmdRipup()
{
}

cCommand::eCommandState cCmdRipup::Start()
{
  return NotAvailable();
}
