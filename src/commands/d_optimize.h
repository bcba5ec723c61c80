// OPTIMIZE: join wire segments which lie in a straight line.
#pragma once

#include "commands/commands.h"

#include <QString>

// Joins wire pieces in line: of every net, bus, signal and the edited object when the
// command ends untouched, of named nets, busses or signals, of a clicked wire's owner,
// or of the group. While it runs, the optimizing option is on whatever the user set;
// the destructor puts the user's value back.
class cCmdOptimize : public cCommand
{
public:
  cCmdOptimize();
  ~cCmdOptimize() override;

  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  void Finish() override;

private:
  // True when any object matched the name (every object when the name is empty).
  bool OptimizeRun(bool groupOnly, const QString& name);
  void StopOptimizeAll();

  bool m_savedOption = true;
  bool m_started = false;
  bool m_optimizeAllPending = false;
  QString m_text1;
  QString m_text2;
};
