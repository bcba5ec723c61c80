// WRITE: save the drawing under its own name or another, or a copy in the version 7
// format.
#pragma once

#include "commands/commands.h"

#include <QString>

class oAny;

class cCmdWrite : public cCommand
{
public:
  cCmdWrite();
  eCommandState Start() override;
  // DBL, SELECTION and 7 (abbreviated) are options; any other word is the name.
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  // An unchanged drawing whose file exists is not written again unless a name or the
  // version 7 copy was asked for.
  void Finish() override;

private:
  // Empty: the drawing's own name.
  QString m_name;
  bool m_version7Copy = false;
  bool m_designBlockMode = false;
  // The name given is not the character that asks for the file dialog.
  bool m_named = false;
  oAny* m_objectToSave = nullptr;
};
