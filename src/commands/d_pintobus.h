// PINTOBUS: connect pins to bus.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <QStringList>
#include <vector>

class cCmdPinToBus : public cCommand
{
public:
  cCmdPinToBus();
  eCommandState Start() override;

private:
  oAny* m_object = nullptr;
  std::vector<oAny*> m_vector1;
  std::vector<oAny*> m_vector2;
  std::vector<oAny*> m_vector3;
  std::vector<oAny*> m_vector4;
  std::vector<oAny*> m_vector5;
  std::vector<oAny*> m_vector6;
  std::vector<QStringList> m_vector7;
};
