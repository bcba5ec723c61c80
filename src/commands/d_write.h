// WRITE: save the drawing under its own name or another, a copy in the version 7
// format, or a design block made of the drawing, its partner or their selections.
#pragma once

#include "commands/commands.h"

#include <QString>

class oAny;
class oDesignblock;

class cCmdWrite : public cCommand
{
public:
  cCmdWrite();
  // Frees a block it made.
  ~cCmdWrite() override;
  eCommandState Start() override;
  // DBL, SELECTION and 7 (abbreviated) are options; any other word is the name.
  eCommandState WordParameter(const QString& text) override;
  // Without a name: the design-block dialog where a block is to be made or asked for.
  eCommandState AfterParameters() override;
  // An unchanged drawing whose file exists is not written again unless a name or the
  // version 7 copy was asked for.
  void Finish() override;

private:
  void FinishDesignBlock();
  void ForgetDesignBlock();

  // Empty: the drawing's own name.
  QString m_name;
  bool m_version7Copy = false;
  bool m_designBlockMode = false;
  bool m_selection = false;
  bool m_askForBlock = false;
  // The name given is not the character that asks for the file dialog.
  bool m_named = false;
  oAny* m_objectToSave = nullptr;
  oDesignblock* m_designBlock = nullptr;
  // The block is the one the control panel edits, not one made here.
  bool m_openBlock = false;
};
