/*
 * Starts the conversion of a board to STEP only after the web service has answered that it is
 * healthy. AfterParameters sends the request and doesn't wait; HealthReplied runs when the reply
 * finishes, asks the user and hands the drawing to the job list.
 */
#include "commands/d_generate3dmodel.h"

#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "synchalcyn_ui/make3djobs.h"
#include "webapi/contentserver.h"

#include <QJsonObject>
#include <QNetworkReply>

cCmdGenerate3DModel::cCmdGenerate3DModel() = default;

cCmdGenerate3DModel::~cCmdGenerate3DModel()
{
  if (m_reply) {
    // Aborting finishes the reply at once: its answer must not reach a command that is
    // going.
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
  }
}

cCommand::eCommandState cCmdGenerate3DModel::Start()
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetBoard())
    return Error(TR("The Exportstep command can only be used in a board!"));
  return csContinue;
}

cCommand::eCommandState cCmdGenerate3DModel::WordParameter(const QString& text)
{
  Q_UNUSED(text);
  return csNotForMe;
}

cCommand::eCommandState cCmdGenerate3DModel::AfterParameters()
{
  QNetworkReply* reply = cContentServer::Instance().CheckHealth();
  m_reply = reply;
  // With this as context, the lambda is no longer called once the command is destroyed.
  if (reply)
    connect(reply, &QNetworkReply::finished, this, [this, reply] { HealthReplied(reply); });
  return csContinue;
}

void cCmdGenerate3DModel::HealthReplied(QNetworkReply* reply)
{
  // The reply is still emitting its signal here, so it can't be deleted directly.
  reply->deleteLater();
  m_reply = nullptr;
  bool healthy = false;
  // A runtime error from the parsing leaves healthy false and ends in the same message as a bad
  // status.
  try {
    const QJsonObject answer = ParseJsonReply(reply).object();
    healthy = answer.value(QStringLiteral("status")).toString().toLower() == QLatin1String("good");
  } catch (const std::runtime_error&) {
  }
  if (!healthy) {
    ShowError(TR("Kelvo could not connect to the web service. Please try again later."));
    return;
  }
  const QString question =
    TR("Your PCB is being converted to a STEP model.  You can continue working and we'll notify you in the Home page "
       "(Window->Control Panel->Home Tab) when this process is finished.");
  if (ShowMessage(mkInfo | mbOk | mbCancel, question) != mbOk)
    return;
  // The drawing is asked for again after the wait; without one no job starts.
  if (const oDrawing* drawing = GetDrawing())
    cMake3dJobs::Instance().StartJob(drawing);
}
