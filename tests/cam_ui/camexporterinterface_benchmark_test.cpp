// How long Process Job of the CAM window takes beside the console's run of the same job
// on the same board, both measured here.
#include "application/kelvoapp_private.h"
#include "cam_ui/camexporterinterface.h"
#include "cam_ui/UI/excellondetailswidget.h"
#include "cam_ui/UI/gerberjobdetailswidget.h"
#include "cam_ui/UI/treewidgetitem/job.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "file_dialog_answer.h"
#include "message_answers.h"
#include "seeded_board.h"

#include "../output/cam_demo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

// The seeded board of 2000 elements written into a folder of its own, and a window on
// the built-in empty job with its questions answered.
class CamControllerBenchmark : public ::testing::Test {
protected:
  // A failed assertion here also keeps the test body from running, so no time is measured on a
  // board that was not written.
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    board = folder.filePath(QStringLiteral("seeded.brd"));
    ASSERT_TRUE(WriteFileBytes(board, MakeSeededBoardText(1, 2000, 8).toUtf8()));
  }

  // Members are destroyed from last to first: the window goes before the driver, the answers and
  // the folder that holds its board file, so it has to stay the last one.
  QTemporaryDir folder;
  QString board;
  cMessageAnswers answers;
  cFileDialogAnswer files;
  cModalDriver driver{600000};
  cCamExporterInterface window{tCamJobRecord()};
};

// The DISABLED_ prefix keeps a plain run from executing this; GoogleTest has to be told to run
// disabled tests.
TEST_F(CamControllerBenchmark, DISABLED_ProcessJobBesideTheConsoleRun)
{
  // The board and the job are loaded before the timer starts, so neither figure includes the
  // loading.
  window.LoadBoardFile(board);
  ASSERT_NE(window.GetBoard(), nullptr);
  window.LoadCamFromFile(QStringLiteral(":/cam/job_templates/template_2_layer.cam"));
  const QJsonObject job = window.GetCamJob();

  // Each run writes into a folder of its own, so the second neither finds nor replaces files of
  // the first.
  const QString windowOut = folder.filePath(QStringLiteral("window"));
  QDir().mkpath(windowOut);
  files.answer = windowOut;
  bool completed = false;
  // Queued before the call, which does not return while its box is open. The assertion inside
  // leaves only the lambda; completed then stays false and the check after the call reports it.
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
  // Starts again from zero, which leaves the creation of the folder out of the console's time.
  timer.restart();
  const int code = Application::RunCamJob(job, window.GetBoard(), consoleOut, errors);
  const double consoleMs = double(timer.nsecsElapsed()) / 1e6;
  EXPECT_EQ(code, 0) << errors.join('\n').toStdString();
  // The ratio is window time over console time: 150 ms beside 100 ms prints 1.50. It is printed
  // only; no limit makes the test fail.
  std::printf("Process Job of the 2-layer template, seeded board of 2000 elements: window %.1f ms, console run "
              "%.1f ms, ratio %.2f\n",
              windowMs, consoleMs, windowMs / consoleMs);
}

// The previews the Gerber and Excellon panes ask for on every change, 3000 by 2000
// pixels each, beside loading the same board into the window.
TEST_F(CamControllerBenchmark, DISABLED_PreviewsBesideTheBoardsLoad)
{
  // Here the load itself is measured, as the yardstick for both previews.
  QElapsedTimer timer;
  timer.start();
  window.LoadBoardFile(board);
  const double loadMs = double(timer.nsecsElapsed()) / 1e6;
  ASSERT_NE(window.GetBoard(), nullptr);

  const auto json = [](const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object(); };
  Job* drills = window.AddExcellonOutput(json(ExcellonDetailsWidget::DefaultJson()));
  Job* copper = window.AddGerberOutput(json(GerberJobDetailsWidget::GetDefaultOutputJson(QStringLiteral("Copper"))));
  constexpr int runs = 3;
  timer.restart();
  for (int run = 0; run < runs; ++run)
    window.OnRequestDrillPreview(1, 16, drills);
  // The mean of the runs in milliseconds: 900,000,000 ns over 3 runs is 300 ms for one preview.
  const double drillMs = double(timer.nsecsElapsed()) / 1e6 / runs;
  // A request that drew nothing would give a fine but meaningless time, so the pane must hold a
  // picture.
  EXPECT_FALSE(window.GetExcellonPane()->GetPreviewImage().isNull());
  timer.restart();
  for (int run = 0; run < runs; ++run)
    window.OnRequestBoardPreview({1, 16}, true, true, copper);
  const double boardMs = double(timer.nsecsElapsed()) / 1e6 / runs;
  EXPECT_FALSE(window.GetGerberPane()->GetPreviewImage().isNull());
  std::printf("Previews of the seeded board of 2000 elements: board load %.1f ms, drill preview 1..16 %.1f ms "
              "(ratio %.2f), copper preview of layers 1 and 16 %.1f ms (ratio %.2f)\n",
              loadMs, drillMs, drillMs / loadMs, boardMs, boardMs / loadMs);
}
