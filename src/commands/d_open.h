// OPEN: open a library, a board or a schematic.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdOpen : public cCommand
{
public:
  cCmdOpen();
  eCommandState Start() override;
  // The library, board or schematic file named (a file dialog for an empty word or a
  // pattern); a URN or a new-drawing name is taken as it is.
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  // Opens what was named; the rest of a script goes on in the window that shows it.
  void Finish() override;

private:
  QString m_name;
  QString m_extension;
};
