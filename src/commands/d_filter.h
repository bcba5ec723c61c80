// FILTER: run a query filter, saved in the drawing, kept as a global filter in the
// settings, or given as an expression, and make its results the group and selection.
//   FILTER RUN [G] <filtername>
//   FILTER RUN '<expression>'
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdFilter : public cCommand
{
public:
  cCmdFilter();
  ~cCmdFilter() override;

  void Finish() override;
  eCommandState Start() override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState WordParameter(const QString& text) override;

private:
  // The expression of the named filter or the one given; null when there is none.
  QString FindExpression() const;
  void Run(const QString& expression);

  // 0 nothing yet, 1 after RUN, 2 after G, 3 a name given, 4 an expression given.
  int m_state = 0;
  bool m_global = false;
  QString m_name;
  QString m_expression;
};
