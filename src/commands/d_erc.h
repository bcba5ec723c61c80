// ERC: electrical rule check.
#pragma once

#include "checks/erc.h"
#include "commands/commands.h"

#include <QHash>
#include <QString>

#include <vector>

class cCmdErc : public cCommand
{
public:
  cCmdErc();
  eCommandState Start() override;
  cErcErrorList& GetErrors() { return m_errors; }

private:
  QHash<QString, QString> m_found;
  cErcErrorList m_errors;
};
