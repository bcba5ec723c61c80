// PACKAGE: define a package variant.
#pragma once

#include "commands/commands.h"

#include <QString>

class iVariantStrategy;

class cCmdPackage : public cCommand {
public:
  cCmdPackage();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void Finish() override;

  // The operation the collected names ask for; the caller owns it.
  iVariantStrategy* ChooseStrategy();

private:
  eCommandState NameParameter(const QString& text);
  // Asks for another variant name while the one given is taken (or missing for a package
  // of another library); false when the user cancelled.
  bool EnsureFreeVariantName();
  // A package of the edited library by its whole name, also one that holds "@".
  bool IsOwnPackage(const QString& name) const;

  QString m_text1;
  QString m_text2;
  bool m_hasText1 = false;
  bool m_hasText2 = false;
  bool m_delete = false;
  bool m_update = false;
};

// Outside a library the package and technology of parts are changed by CHANGE: the rest
// of the typed line goes to CHANGE with the keyword in front. Queues CHANGE and the
// keyword behind an end of line that the failing command's error handling drops.
void HandOverToChange(cCommand& command, const QString& keyword);
