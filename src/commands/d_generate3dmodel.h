// EXPORTSTEP: translate the board into a 3D STEP model through the web service.
#pragma once

#include "commands/commands.h"

#include <QPointer>

class QNetworkReply;

class cCmdGenerate3DModel : public cCommand
{
public:
  cCmdGenerate3DModel();
  // A health request still under way is dropped with the command.
  ~cCmdGenerate3DModel() override;
  // Only in a board.
  eCommandState Start() override;
  // A word suppresses the work: the line then ends without it.
  eCommandState WordParameter(const QString& text) override;
  // Asks the service whether it is healthy and stays the running command until the
  // answer comes or the user starts another command, which drops the answer unseen.
  eCommandState AfterParameters() override;

private:
  void HealthReplied(QNetworkReply* reply);

  QPointer<QNetworkReply> m_reply;
};
