// MENU: define the contents of the window's command-text menu.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <QStringList>

class cCmdMenu : public cCommand
{
  Q_OBJECT
public:
  cCmdMenu();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  void Finish() override;

  const QStringList& GetTexts() const { return m_list; }

signals:
  // The entries in the order given; an empty list asks for the default contents.
  void SetCommandTexts(QStringList* texts);

private:
  QStringList m_list;
};
