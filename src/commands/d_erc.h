// ERC: electrical rule check.
#pragma once

#include "checks/erc.h"
#include "commands/commands.h"

#include <QHash>
#include <QString>

#include <vector>

// The findings of one check run. The list owns what it holds; the error handler takes
// them out of it, and what is left is deleted with the list.
class cErcErrorList : public std::vector<cErcError*>
{
public:
  cErcErrorList() = default;
  cErcErrorList(const cErcErrorList&) = delete;
  cErcErrorList& operator=(const cErcErrorList&) = delete;
  virtual ~cErcErrorList();
};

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
