// PREFIX: the default prefix of a device set's part names, or the instance-name prefix
// of the module whose sheet a schematic editor shows.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdPrefix : public cCommand
{
public:
  cCmdPrefix();
  eCommandState Start() override;
  // The first word is the prefix and ends the command; the rest of the line is dropped.
  eCommandState WordParameter(const QString& text) override;
  // No word: asks for the prefix.
  eCommandState AfterParameters() override;
  void Finish() override;

private:
  QString m_text;
  // A word or the prompt gave the prefix (which may be empty).
  bool m_given = false;
};
