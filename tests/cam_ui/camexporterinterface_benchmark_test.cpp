// How long Process Job of the CAM window takes beside the console's run of the same job
// on the same board, both measured here.
#include "application/kelvoapp_private.h"
#include "cam_ui/camexporterinterface.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "file_dialog_answer.h"
#include "message_answers.h"
#include "seeded_board.h"

#include "../output/cam_demo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

TEST(CamControllerBenchmark, DISABLED_ProcessJobBesideTheConsoleRun)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString board = folder.filePath(QStringLiteral("seeded.brd"));
  ASSERT_TRUE(WriteFileBytes(board, MakeSeededBoardText(1, 2000, 8).toUtf8()));
  cMessageAnswers answers;
  cFileDialogAnswer files;
  cModalDriver driver(600000);
  cCamExporterInterface window{tCamJobRecord()};
  window.LoadBoardFile(board);
  ASSERT_NE(window.GetBoard(), nullptr);
  window.LoadCamFromFile(QStringLiteral(":/cam/job_templates/template_2_layer.cam"));
  const QJsonObject job = window.GetCamJob();

  const QString windowOut = folder.filePath(QStringLiteral("window"));
  QDir().mkpath(windowOut);
  files.answer = windowOut;
  bool completed = false;
  driver.Queue([&](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    completed = box->objectName() == QLatin1String("completionBox");
    box->button(QMessageBox::Ok)->click();
  });
  QElapsedTimer timer;
  timer.start();
  window.OnRequestProcessJob(job, false, false, false);
  const double windowMs = double(timer.nsecsElapsed()) / 1e6;
  EXPECT_TRUE(completed) << answers.Texts().join('\n').toStdString();

  const QString consoleOut = folder.filePath(QStringLiteral("console"));
  QDir().mkpath(consoleOut);
  QStringList errors;
  timer.restart();
  const int code = Application::RunCamJob(job, window.GetBoard(), consoleOut, errors);
  const double consoleMs = double(timer.nsecsElapsed()) / 1e6;
  EXPECT_EQ(code, 0) << errors.join('\n').toStdString();
  std::printf("Process Job of the 2-layer template, seeded board of 2000 elements: window %.1f ms, console run "
              "%.1f ms, ratio %.2f\n",
              windowMs, consoleMs, windowMs / consoleMs);
}
