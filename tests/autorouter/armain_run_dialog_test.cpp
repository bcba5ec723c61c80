// AUTO with the program's own dialogs, driven as a user would: the main setup dialog,
// the routing variants dialog started by hand, and the jobs evaluated again from their
// files; with pictures of the variants dialog while it runs and of the board after it.
#include "autorouter/armain.h"
#include "autorouter/jobfiles.h"
#include "model/o_list.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"

#include "ar_run_board.h"
#include "dialog_driver.h"
#include "message_answers.h"
#include "screenshot.h"
#include "status_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QFile>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace ArRunBoard;

namespace {

// Every row of the variants list reads "completed".
bool AllRowsCompleted(QWidget* dialog)
{
  // An empty list counts as not completed. Otherwise a wait that polls this function before the
  // rows are filled in would end at once.
  auto* list = dialog->findChild<QListWidget*>();
  if (!list || list->count() == 0)
    return false;
  for (int i = 0; i < list->count(); ++i)
    if (!list->item(i)->text().contains(QStringLiteral(" completed ")))
      return false;
  return true;
}

// Sums the open connections of the three signals, so 0 means that all of them are fully connected.
// It says nothing about copper, which is why tests check RoutedSignals() beside it.
int RoutedAirwires(tArRunBoard& board)
{
  int airwires = 0;
  for (const QString& name : {QStringLiteral("GND"), QStringLiteral("VCC"), QStringLiteral("DATA")})
    airwires += board.Airwires(name);
  return airwires;
}

// Signals of the three with copper wires.
int RoutedSignals(tArRunBoard& board)
{
  // Each comparison adds 0 or 1, so a signal with five wires counts once and the result lies
  // between 0 and 3.
  int routed = 0;
  for (const QString& name : {QStringLiteral("GND"), QStringLiteral("VCC"), QStringLiteral("DATA")})
    routed += board.CopperWires(name) > 0;
  return routed;
}

// Pixels in the red of the top layer.
int TopLayerPixels(const QImage& picture)
{
  int count = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      // All three limits must hold: (200, 40, 40) counts, while a light grey (200, 200, 200) fails
      // on green and blue although its red is high enough.
      const QColor c = picture.pixelColor(x, y);
      count += c.red() > 120 && c.green() < 80 && c.blue() < 80;
    }
  return count;
}

// The fills of the board's pours, point by point.
QString PourFills(oBoard* board)
{
  QString text;
  ForEachObject(board->GetSignals(), [&](oAny* object) {
    const oSignal* signal = object->ToSignal();
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (const oPolygon* polygon = child->ToPolygon()) {
        // The name is written even for a pour without fill, so an empty result means that the
        // board has no pour at all. The order of contours and points is part of the text, and two
        // fills are equal only if they agree in that too.
        text += signal->GetName() + QStringLiteral(":");
        for (const cContour* c = polygon->GetCalculatedData(); c && !c->IsTerminator(); c = c->Next())
          for (int32_t k = 0; k < c->GetCount(); ++k)
            text += QStringLiteral(" %1,%2").arg(c->GetPoint(k).x).arg(c->GetPoint(k).y);
        text += QLatin1Char('\n');
      }
  });
  return text;
}

// Pictures of different sizes have no matching pixels to compare, so all of the first one's count:
// 100 by 50 against 100 by 60 gives 5000. Otherwise any difference in a pixel counts, however
// small.
int DifferingPixels(const QImage& a, const QImage& b)
{
  if (a.size() != b.size())
    return a.width() * a.height();
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      differing += a.pixel(x, y) != b.pixel(x, y);
  return differing;
}

} // namespace

// Both dialog steps are queued before AUTO is typed, since the dialogs run inside that call. The
// first handler passes the setup dialog, the second starts the jobs, waits for them and ends the
// dialog.
TEST(ArJobRunDialogs, StartedByHandInTheVariantsDialogAndEndedWithEndJob)
{
  tArRunBoard board;
  cMessageAnswers answers;
  cStatusTexts status;
  cModalDriver modal(120000);
  const QImage before = SaveScreenshot(&board.canvas(), QStringLiteral("autorouter-board-before-auto"));
  QStringList rows;
  modal.Queue([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Continue...")); });
  modal.Queue([&](QWidget* dialog) {
    ClickButton(dialog, QStringLiteral("Start"));
    // The wait keeps handling events so that the jobs' progress can reach the list. Its limit is
    // below the one given to the driver, so a stuck run is reported here first.
    EXPECT_TRUE(ProcessEventsUntil([&] { return AllRowsCompleted(dialog); }, 100000));
    SaveScreenshot(dialog, QStringLiteral("autorouter-routing-variants-run"));
    // The row texts are copied before End Job is clicked, because the list belongs to the dialog
    // and must not be used after it.
    auto* list = dialog->findChild<QListWidget*>();
    for (int i = 0; list && i < list->count(); ++i)
      rows << list->item(i)->text();
    ClickButton(dialog, QStringLiteral("End Job"));
  });
  board.Type(QStringLiteral("AUTO"));
  EXPECT_EQ(modal.Handled(), 2);
  EXPECT_EQ(modal.TimedOut(), 0);
  // An assertion rather than an expectation, because first() on the next line needs a list that is
  // not empty.
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_TRUE(rows.first().startsWith(QStringLiteral("1 completed "))) << rows.first().toStdString();
  EXPECT_EQ(RoutedAirwires(board), 0);
  EXPECT_TRUE(ListJobFiles(board.path).isEmpty()) << "End Job deletes the job files";
  EXPECT_TRUE(QFile::exists(board.File(QStringLiteral("small.pro"))));
  EXPECT_TRUE(status.texts.contains(QStringLiteral("100.0% finished"))) << status.texts.join('|').toStdString();
  const QImage after = SaveScreenshot(&board.canvas(), QStringLiteral("autorouter-board-after-auto"));
  // The margin asks for more than a few stray pixels: with 10 red pixels before, at least 61 are
  // needed after.
  EXPECT_GT(TopLayerPixels(after), TopLayerPixels(before) + 50) << "the routed wires are drawn";
}

// Routes once and keeps the job files, undoes the routing, then has the jobs evaluated from the
// files alone. The board must be bare in between, or the copper found at the end could be that of
// the first run.
TEST(ArJobRunDialogs, EvaluatedFromTheJobFilesAgainAfterEvaluateKeptThem)
{
  tArRunBoard board;
  cMessageAnswers answers;
  {
    // The first run closes with "Evaluate": the job files stay.
    tAnsweredRun dialog;
    // The scripted answer lives only in this block, so it is gone when the evaluation below opens
    // a dialog for the modal driver.
    dialog.answer.keepJobFiles = 1;
    board.Type(QStringLiteral("AUTO;"));
  }
  // Remembered now because End Job deletes the files later, and their number is compared with the
  // rows of the dialog.
  const QStringList jobFiles = ListJobFiles(board.path);
  ASSERT_FALSE(jobFiles.isEmpty());
  board.Type(QStringLiteral("UNDO;"));
  ASSERT_EQ(RoutedSignals(board), 0);
  // Removed so that finding the file at the end proves that the evaluation wrote it, and not the
  // first run.
  QFile::remove(board.File(QStringLiteral("small.pro")));

  cModalDriver modal(60000);
  QStringList rows;
  modal.Queue([&](QWidget* dialog) {
    auto* list = dialog->findChild<QListWidget*>();
    for (int i = 0; list && i < list->count(); ++i)
      rows << list->item(i)->text();
    ClickButton(dialog, QStringLiteral("End Job"));
  });
  board.window->EvaluateAutorouterJobs();
  EXPECT_EQ(modal.Handled(), 1);
  EXPECT_EQ(rows.size(), jobFiles.size());
  for (const QString& row : rows)
    EXPECT_TRUE(row.contains(QStringLiteral(" completed "))) << row.toStdString();
  EXPECT_EQ(RoutedSignals(board), 3) << "the selected variant is on the board again";
  EXPECT_EQ(RoutedAirwires(board), 0);
  EXPECT_TRUE(ListJobFiles(board.path).isEmpty());
  EXPECT_TRUE(QFile::exists(board.File(QStringLiteral("small.pro"))));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
  board.Type(QStringLiteral("UNDO;"));
  EXPECT_EQ(RoutedSignals(board), 0) << "taking it over is one undo step";
}

TEST(ArJobRunDialogs, ContinuingTheExistingJobsTakesUpTheirFilesAndStartsThem)
{
  tArRunBoard board;
  {
    // These answers end with the block. The second run gets new ones, so its first recorded text
    // is the question about the existing job and not a message of the first run.
    cMessageAnswers answers;
    tAnsweredRun dialog;
    dialog.answer.keepJobFiles = 1;
    board.Type(QStringLiteral("AUTO;"));
  }
  ASSERT_FALSE(ListJobFiles(board.path).isEmpty());
  board.Type(QStringLiteral("UNDO;"));
  ASSERT_EQ(RoutedSignals(board), 0);

  cMessageAnswers answers;
  // Continue existing job? Yes; whatever else is asked (saving, the boards differing)
  // gets its first button.
  answers.Answer(mbYes);
  tAnsweredRun dialog;
  board.Type(QStringLiteral("AUTO;"));
  ASSERT_FALSE(answers.Texts().isEmpty());
  EXPECT_EQ(answers.Texts().first(), QStringLiteral("Continue existing job?"));
  // One dialog is built in the second run, already started, and without the automatic finish.
  EXPECT_EQ(dialog.answer.built, 1);
  EXPECT_TRUE(dialog.answer.started) << "existing jobs start at once";
  EXPECT_FALSE(dialog.answer.autoFinish);
  EXPECT_EQ(RoutedSignals(board), 3);
  EXPECT_TRUE(ListJobFiles(board.path).isEmpty());
}

// The demonstration board with its bottom GND pour, unrouted, in a window shown as a
// user has it: several variants routed, the second one chosen, End Job. The canvas
// painted while the job's pours were being processed, with a pour that had no fill;
// what it shows afterwards is the board as a full repaint draws it, with the fills
// RATSNEST pours.
TEST(ArJobRunDialogs, AfterEndJobOfAnotherVariantThePourIsDrawnAsItIs)
{
  QFile demo(QStringLiteral(KELVO_SOURCE_ROOT "/resources/install/examples/projects/examples/led-driver/led-driver.brd"));
  ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
  tArRunBoard board(QString::fromUtf8(demo.readAll()), QStringLiteral("led-driver.brd"), 0);
  cMessageAnswers answers;
  answers.Answer(mbYes);
  // The window gets its size and is shown, with its events handled, before WINDOW FIT, which
  // depends on the size of the canvas.
  board.window->resize(1400, 1000);
  board.window->show();
  QApplication::processEvents();
  board.Type(QStringLiteral("WINDOW FIT; RIPUP; RATSNEST;"));
  QApplication::processEvents();
  ASSERT_FALSE(PourFills(board.board()).isEmpty());
  cModalDriver modal(120000);
  int variants = 0;
  modal.Queue([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Continue...")); });
  modal.Queue([&](QWidget* dialog) {
    ClickButton(dialog, QStringLiteral("Start"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return AllRowsCompleted(dialog); }, 100000));
    auto* list = dialog->findChild<QListWidget*>();
    variants = list ? list->count() : 0;
    // Rows count from 0, so row 1 is the second variant. With a single variant the selection stays
    // as it is, and the check on the number of variants below fails instead.
    if (variants > 1)
      list->setCurrentRow(1);
    // Handles the events that the new selection has caused before End Job takes the variant over.
    QApplication::processEvents();
    ClickButton(dialog, QStringLiteral("End Job"));
  });
  board.Type(QStringLiteral("AUTO"));
  ASSERT_EQ(modal.Handled(), 2);
  EXPECT_GT(variants, 1) << "the second of several variants is chosen";
  QApplication::processEvents();
  // The order is essential: this picture and the fills are taken before anything forces a repaint
  // or a new calculation. InvalidateAll() would cover up a stale area, and RATSNEST would replace
  // the fills that are to be checked.
  const QImage shown = SaveScreenshot(board.canvas().GetSurface(), QStringLiteral("autorouter-pour-after-end-job"));
  const QString fills = PourFills(board.board());
  board.canvas().InvalidateAll(false);
  const QImage repainted = SaveScreenshot(board.canvas().GetSurface(), QStringLiteral("autorouter-pour-repainted"));
  EXPECT_EQ(DifferingPixels(shown, repainted), 0) << "of " << shown.width() * shown.height() << " pixels";
  board.Type(QStringLiteral("RATSNEST;"));
  QApplication::processEvents();
  EXPECT_EQ(fills, PourFills(board.board())) << "the fills are those RATSNEST pours";
  // The picture from right after End Job is compared once more, now with the canvas after
  // RATSNEST, so neither the repaint nor the new pour may change a single pixel.
  EXPECT_EQ(
      DifferingPixels(shown, SaveScreenshot(board.canvas().GetSurface(), QStringLiteral("autorouter-pour-after-ratsnest"))),
      0);
}
