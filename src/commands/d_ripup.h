// RIPUP: ripup routed tracks to airwires.
#pragma once

#include "commands/commands.h"
#include "model/o_multip.h"

class cCmdRipup : public cCommand
{
public:
  cCmdRipup();
  eCommandState Start() override;

private:
  oContainer m_objects;
};
