// RATSNEST: calculate shortest airwires.
#pragma once

#include "commands/commands.h"

#include <QSet>
#include <QString>
#include <QStringList>

class oSignal;

class cCmdRatsnest : public cCommand
{
public:
  cCmdRatsnest();
  // Gives the drawing's ratsnest observer back the state it had at the start.
  ~cCmdRatsnest() override;
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  void Finish() override;

private:
  void AddSignal(const QString& name);

  QSet<QString> m_included;
  QSet<QString> m_excluded;
  // Words that matched no signal, in the order given.
  QStringList m_unknown;
  bool m_exclude = false;
  bool m_observerWasEnabled = false;
};
