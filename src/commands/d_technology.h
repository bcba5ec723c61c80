// TECHNOLOGY: define technologies for a device.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <QStringList>

class oDevice;

class cCmdTechnology : public cCommand {
public:
  cCmdTechnology();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void Finish() override;

private:
  eCommandState NameParameter(const QString& text);

  // The variant's technologies as the command line edits them; "''" is the empty one.
  QStringList m_list;
  // The last name given; null until one is.
  QString m_text;
  oDevice* m_device = nullptr;
};
