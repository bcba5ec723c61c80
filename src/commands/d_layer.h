// LAYER: change the current layer; define (create or rename) and delete layers.
#pragma once

#include "commands/commands.h"

#include <QString>

class oLayer;

class cCmdLayer : public cCommand
{
public:
  cCmdLayer();

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void Finish() override;

private:
  // Creates or renames layer m_number; false, after the error, for a name that another
  // layer has.
  bool DefineLayer(oLayer*& layer);
  void DeleteLayer(oLayer* layer);
  void SelectLayer(oLayer* layer);
  // Drops the message when "??" was given, else reports it and ends the command.
  void Report(const QString& text);

  int m_number = 0;
  QString m_name;
  bool m_ignoreErrors = false;
  bool m_chosen = false;
};
