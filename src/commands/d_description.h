// DESCRIPTION: the rich-text description of the edited object, of the drawing's
// top-level object ("*") or of the module of the edited sheet ("**"), from the command
// line or through the description editor.
#pragma once

#include "commands/commands.h"

#include <QString>

class oAny;

class cCmdDescription : public cCommand
{
public:
  cCmdDescription();
  eCommandState Start() override;
  // "*" and "**" choose the target; every other word joins the new text.
  eCommandState WordParameter(const QString& text) override;
  // No text: the description editor.
  eCommandState AfterParameters() override;
  void Finish() override;

private:
  oAny* m_target = nullptr;
  QString m_text;
  // A text word or the editor gave the description (which may be empty).
  bool m_given = false;
};
