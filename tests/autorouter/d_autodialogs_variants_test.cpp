/*
 * Runs the routing variants dialog on a small board with two signals, checking its list, its pages
 * and what it does to the jobs behind them. A fixture makes the jobs, passes the dialog a pointer
 * to their list and cleans up in a fixed order; the dialog adds and removes jobs in that same
 * list. Some tests set states and statistics by hand to reach a case, others really route on Qt's
 * thread pool. Status then reaches the dialog through RefreshJobs or queued signals, so the tests
 * wait for the pool and deliver posted events before they look at rows.
 */
#include "autorouter/d_autodialogs.h"

#include "Document/DocumentManager.h"
#include "autorouter/armain.h"
#include "autorouter/armain_variants.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "autorouter/arstruct.h"
#include "autorouter/arvoronoi.h"
#include "controls/iconset.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"

#include "../model/board_file.h"
#include "ar_board_text.h"
#include "file_dialog_answer.h"
#include "message_answers.h"
#include "UI/textwindow.h"
#include "screenshot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// Two pairs of SMDs on the top layer inside an outline, each pair one signal.
QString VariantsBoardText()
{
  // Starts from an empty board document and swaps its empty sections for filled ones. The search
  // texts must match those sections exactly, line breaks included, because QString::replace leaves
  // the text as it is when nothing matches.
  return BoardFileTest::BoardDocument([](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"),
                 ArOutlinePlainText(30, 20));
    body.replace(QLatin1String("<libraries>\n</libraries>\n"),
                 QStringLiteral("<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"S\">\n"
                                "<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
                                "</package>\n</packages>\n</library>\n</libraries>\n"));
    QString elements = QStringLiteral("<elements>\n");
    const char* names[] = {"A", "B", "C", "D"};
    const int xs[] = {5, 25, 5, 25};
    const int ys[] = {5, 5, 15, 15};
    // Places A and B at y 5 and C and D at y 15, 20 apart in x. S1 joins A to B and S2 joins C to
    // D, so both connections run straight across without crossing.
    for (int i = 0; i < 4; ++i)
      elements += QStringLiteral("<element name=\"%1\" library=\"lib\" package=\"S\" value=\"\" x=\"%2\" y=\"%3\"/>\n")
                      .arg(QString::fromLatin1(names[i]))
                      .arg(xs[i])
                      .arg(ys[i]);
    body.replace(QLatin1String("<elements>\n</elements>\n"), elements + QStringLiteral("</elements>\n"));
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n<signal name=\"S1\">\n<contactref element=\"A\" pad=\"1\"/>\n"
                                "<contactref element=\"B\" pad=\"1\"/>\n</signal>\n"
                                "<signal name=\"S2\">\n<contactref element=\"C\" pad=\"1\"/>\n"
                                "<contactref element=\"D\" pad=\"1\"/>\n</signal>\n</signals>\n"));
    return body;
  });
}

// Gives the row texts from top to bottom, for comparing a whole list at once.
QStringList RowTexts(const QListWidget* list)
{
  QStringList texts;
  for (int i = 0; i < list->count(); ++i)
    texts << list->item(i)->text();
  return texts;
}

// Accepts null and gives an empty list then, since the dialog has no tab widget while its pages
// are folded away.
QStringList TabTexts(const QTabWidget* tabs)
{
  QStringList texts;
  for (int i = 0; tabs && i < tabs->count(); ++i)
    texts << tabs->tabText(i);
  return texts;
}

// Shows the numbering of a pass list; together with PassVias it tells whether records were moved,
// copied or just renumbered.
std::vector<int> PassIndices(const tArPassList& passes)
{
  std::vector<int> indices;
  for (const tArPassParams& pass : passes)
    indices.push_back(pass.index);
  return indices;
}

// The fixture gives each pass its own via cost, so these numbers identify the record a pass came
// from even after its index has changed.
std::vector<int> PassVias(const tArPassList& passes)
{
  std::vector<int> vias;
  for (const tArPassParams& pass : passes)
    vias.push_back(pass.cfVia);
  return vias;
}

} // namespace

// A board in a folder of its own, shown in a canvas, with jobs made as a run makes them.
class RoutersDialog : public ::testing::Test
{
protected:
  // Runs once before the first test of the suite; the icons are looked for in the folder of the
  // program's binary.
  static void SetUpTestSuite() { LoadSvgIcons(QFileInfo(KELVO_BINARY).absolutePath()); }

  RoutersDialog() : loaded(BoardFileTest::LoadBoard(VariantsBoardText()))
  {
    EXPECT_NE(loaded.Board(), nullptr) << loaded.report.toStdString();
    // Puts the board's name into the temporary folder, so files named after the board end up there
    // and vanish with it.
    loaded.drawing->SetName(folder.filePath(QStringLiteral("variants board.brd")));
    window.SetDrawing(loaded.drawing.get());
    // Passes 1 to 7, told apart by their via cost.
    cArParams& params = loaded.Board()->GetAutorouterParams();
    // Clears first, so the list holds just the standard passes 1 to 7 whatever the board was
    // loaded with.
    params.ClearPasses();
    params.InitPasses(false);
    for (tArPassParams& pass : params.Passes())
      pass.cfVia = 10 * pass.index;
    // The directions a variant has: none left on "auto".
    uint8_t* directions = params.Passes().front().PrefDir;
    // Sets all 16 layers to not routed, then opens the top and the bottom one below. Pass 3 has
    // via cost 30 from the loop above.
    std::fill(directions, directions + 16, uint8_t(ardNotRouted));
    directions[0] = ardHorizontal;
    directions[15] = ardVertical;
    // Job numbers count on across the whole program. Starting at 0 again makes file names and
    // expected numbers independent of the tests that ran before.
    cAutoMain::ResetJobCounter();
    loaded.drawing->BeginUndoStep(QStringLiteral("AUTO"));
  }
  // The jobs go first, while the undo step is still open and the canvas still has its drawing;
  // then the step is closed and the drawing detached.
  ~RoutersDialog() override
  {
    DropJobs();
    loaded.drawing->EndUndoStep();
    window.SetDrawing(nullptr);
  }

  // The canvas shows the display object of the current job; it lets go of it first.
  void DropJobs()
  {
    // A job must not be deleted while a pool thread is still running it, so this wait comes before
    // everything else.
    QThreadPool::globalInstance()->waitForDone();
    // The dialog points into the job list, so it has to go before the jobs do.
    dialog.reset();
    // The object shown belongs to a job and would be left dangling in the canvas by the deletion
    // on the next line.
    window.SetHighlightObject(nullptr, 0);
    qDeleteAll(jobs);
    jobs.clear();
  }

  // Plain jobs (or VorUdodad ones) with the board's parameters, set up from the board
  // and written to their job files, as the job runner leaves them before the dialog.
  void MakeJobs(const std::vector<bool>& vorUdodad, bool setUp = true,
                const std::function<cAutoMain*(bool vorUdodad)>& make = nullptr)
  {
    // A maker function takes precedence over the two standard classes, which lets a test put in
    // jobs of its own class.
    for (bool topological : vorUdodad) {
      cAutoMain* job = make ? make(topological) : topological ? new cAutoVoronoiMain : new cAutoMain;
      jobs.append(job);
      job->CopyPassesFrom(loaded.Board()->GetAutorouterParams());
      // The number is padded to two digits: job 1 gets "variants board_01.job".
      job->SetJobFileName(folder.filePath(QStringLiteral("variants board_%1.job").arg(job->JobNumber(), 2, 10, QLatin1Char('0'))));
      if (setUp) {
        // The marks select the signals the set-up takes in. They are needed just for that call and
        // are removed right after it, so they do not stay on the board.
        cAutoMain::MarkAllSignals(loaded.drawing.get(), true);
        EXPECT_TRUE(SetUpVariantJob(*job, &window, true));
        cAutoMain::MarkAllSignals(loaded.drawing.get(), false);
        // Written first and then loaded back, so the job goes on from the state in its file, as it
        // would in a real run.
        EXPECT_TRUE(WriteVariantJobFile(*job, *loaded.Board()));
        EXPECT_TRUE(LoadJobState(*job, false));
      }
      // The pool would otherwise delete a finished job, while the list here still refers to it and
      // deletes it in DropJobs.
      job->setAutoDelete(false);
    }
  }

  // Builds the dialog over the fixture's list, connects the jobs and selects the first row. An
  // earlier dialog is replaced, and its connections end with it.
  cRoutersDialog& Open(bool started, bool autoFinish = false, bool bgaMode = false)
  {
    dialog = std::make_unique<cRoutersDialog>(&window, &jobs, started, autoFinish, bgaMode);
    for (cAutoMain* job : jobs) {
      // Takes the canvas away from all jobs first, so that after the row is selected exactly one
      // of them draws.
      job->SetRouterDrawWindow(nullptr);
      // Opening the dialog again with the same jobs must not add a second display object. The
      // object is a child of its job and is deleted with it.
      if (job->DisplayObject() == nullptr)
        (new cTempAutoObject(job))->setParent(job);
      // A queued call runs in the dialog's thread even when the signal comes from a pool thread.
      // It waits for the event loop, which is why tests call sendPostedEvents before they read the
      // rows.
      QObject::connect(job, &cAutoMain::finished, dialog.get(), &cRoutersDialog::UpdateList, Qt::QueuedConnection);
    }
    if (!jobs.isEmpty())
      dialog->SetCurrentRow(0);
    return *dialog;
  }

  // The pass page whose tab shows the pass's name (with or without parentheses).
  cMenuAutoPagePass* PassPage(const QString& name)
  {
    // Strips the parentheses of an inactive pass before comparing, so "(Route)" and "Route" both
    // match. A hit also becomes the current tab, which the screenshot test uses without looking at
    // the result. Null means folded pages or an unknown name.
    QTabWidget* tabs = dialog->GetPages();
    for (int i = 0; tabs && i < tabs->count(); ++i) {
      QString text = tabs->tabText(i);
      text.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
      if (text == name) {
        tabs->setCurrentIndex(i);
        return dynamic_cast<cMenuAutoPagePass*>(tabs->widget(i));
      }
    }
    return nullptr;
  }

  // Lists the jobs that draw into the fixture's window; the tests expect this to be the current
  // one alone.
  std::vector<cAutoMain*> AttachedJobs() const
  {
    std::vector<cAutoMain*> attached;
    for (cAutoMain* job : jobs)
      if (job->RouterDrawWindow() == &window)
        attached.push_back(job);
    return attached;
  }

  // Members are destroyed from the bottom up, so the folder outlives whatever still names a file
  // in it, and the canvas goes before the drawing it showed.
  QTemporaryDir folder;
  BoardFileTest::tLoadedBoard loaded;
  cDrawWindow window;
  cMessageAnswers answers;
  QList<cAutoMain*> jobs;
  std::unique_ptr<cRoutersDialog> dialog;
};

// The dialog has three faces: before the start, while running, and for BGAs. In the BGA mode the
// start, pages and end buttons are all hidden and the hint about percentages is left out.
TEST_F(RoutersDialog, ModesShowTheirButtonsAndRows)
{
  const struct {
    bool started;
    bool bga;
    const char* first; // the text of the first button, null when hidden
    bool okEnabled;
    const char* heading;
  } modes[] = {
      {false, false, "Start", false, "Routing Variants"},
      {true, false, "Evaluate", true, "Routing Variants"},
      {false, true, nullptr, false, "BGA(s)"},
  };
  // The jobs are not set up and so have no statistics, which is the case the row texts below are
  // about.
  MakeJobs({false, true}, false);
  for (const auto& m : modes) {
    SCOPED_TRACE(m.heading);
    cRoutersDialog& d = Open(m.started, false, m.bga);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Routing Variants Dialog"));
    EXPECT_EQ(d.GetOkButton()->text(), QStringLiteral("End Job"));
    // Rows count from 1 while job numbers count from 0, so job 0 is shown as "1".
    EXPECT_EQ(RowTexts(d.GetList()),
              (QStringList{QStringLiteral("1 waiting  0  Vias: 0"), QStringLiteral("2 waiting  0  Vias: 0 (VorUdodad)")}))
        << "a job without statistics shows 0 and no vias";
    QStringList labels;
    for (const QLabel* label : d.findChildren<QLabel*>())
      labels << label->text();
    EXPECT_TRUE(labels.contains(QString::fromLatin1(m.heading)));
    EXPECT_EQ(labels.contains(QStringLiteral("Percentage may decrease after final processing of polygons.")), !m.bga);
    EXPECT_EQ(!d.GetStartButton()->isHidden(), m.first != nullptr);
    if (m.first) {
      EXPECT_EQ(d.GetStartButton()->text(), QString::fromLatin1(m.first));
    }
    EXPECT_EQ(d.GetPagesButton()->isHidden(), m.bga);
    EXPECT_EQ(d.GetOkButton()->isHidden(), m.bga);
    if (!m.bga) {
      EXPECT_EQ(d.GetOkButton()->isEnabled(), m.okEnabled);
    }
    EXPECT_TRUE(d.GetButtonGroup()->isHidden()) << "the group shows only with the pages";
    EXPECT_EQ(d.GetCurrentRow(), 0);
    EXPECT_EQ(d.currentJob, jobs.front());
    // Selecting row 0 has attached its job to the canvas; the second job must not draw over it.
    EXPECT_EQ(AttachedJobs(), std::vector<cAutoMain*>{jobs.front()}) << "only the current variant draws";
    EXPECT_GE(d.GetList()->minimumWidth(), 300);
    EXPECT_GE(d.minimumHeight(), 360);
    // Closes this dialog but keeps the jobs, which the next mode opens again.
    dialog.reset();
  }
}

// The list must never become empty by deleting. The button is disabled for a single variant, and
// the call itself is refused too.
TEST_F(RoutersDialog, SingleVariantCannotBeDeleted)
{
  MakeJobs({false}, false);
  cRoutersDialog& d = Open(false);
  d.Maximize();
  EXPECT_FALSE(d.GetButtonGroup()->isHidden());
  EXPECT_FALSE(d.GetDeleteButton()->isEnabled());
  // Called directly, past the disabled button, to show that the function checks the count on its
  // own.
  d.DeleteThread();
  EXPECT_EQ(jobs.size(), 1);
  EXPECT_EQ(d.currentJob, jobs.front());
}

// After a deletion the row number stays and the next variant moves up into it. Only when the last
// row goes does the selection step back by one.
TEST_F(RoutersDialog, DeletingARowKeepsTheRowIndexOrStepsBackFromTheLast)
{
  // With jobs 0, 1 and 2, deleting row 1 leaves {0, 2} and row 1 now shows job 2. Deleting row 2
  // leaves {0, 1}, where row 2 no longer exists, so row 1 with job 1 becomes current.
  const struct {
    int row;
    int currentAfter;
    std::vector<int> numbersLeft;
    int currentNumber;
  } cases[] = {
      {1, 1, {0, 2}, 2}, // the next variant moves up into the row
      {2, 1, {0, 1}, 1}, // the row before the last becomes current
      {0, 0, {1, 2}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    cAutoMain::ResetJobCounter();
    MakeJobs({false, false, false});
    cRoutersDialog& d = Open(false);
    d.Maximize();
    EXPECT_TRUE(d.GetDeleteButton()->isEnabled());
    // The name is kept before the click because the job object no longer exists afterwards.
    const QString removedFile = jobs[c.row]->JobFileName();
    ASSERT_TRUE(IsJobFile(removedFile));
    d.GetList()->setCurrentRow(c.row);
    ASSERT_EQ(d.GetCurrentRow(), c.row);
    d.GetDeleteButton()->click();

    std::vector<int> numbers;
    for (cAutoMain* job : jobs)
      numbers.push_back(job->JobNumber());
    EXPECT_EQ(numbers, c.numbersLeft);
    EXPECT_EQ(d.GetCurrentRow(), c.currentAfter);
    EXPECT_EQ(d.currentJob->JobNumber(), c.currentNumber);
    EXPECT_EQ(d.GetList()->count(), 2);
    EXPECT_EQ(d.GetList()->currentRow(), c.currentAfter);
    // The job that was drawing is gone, so its successor must have been attached to the canvas in
    // its place.
    EXPECT_EQ(AttachedJobs(), std::vector<cAutoMain*>{d.currentJob});
    EXPECT_FALSE(QFile::exists(removedFile)) << "the deleted variant's job file goes";
    for (cAutoMain* job : jobs)
      EXPECT_TRUE(IsJobFile(job->JobFileName()));
    EXPECT_NE(d.GetPages(), nullptr);
    EXPECT_TRUE(d.GetDeleteButton()->isEnabled());
    // Deletes once more to get down to a single variant, the point at which the button has to
    // switch itself off.
    d.GetDeleteButton()->click();
    EXPECT_EQ(jobs.size(), 1);
    EXPECT_FALSE(d.GetDeleteButton()->isEnabled()) << "one variant is left";
    DropJobs();
  }
}

// A copy takes the kind, the edited passes and the selected signals of the current variant, gets
// the next job number and is set up completely with a job file of its own, yet the selection stays
// on the original.
TEST_F(RoutersDialog, DuplicateMakesTheSameKindOfVariantWithTheNextNumber)
{
  const struct {
    bool vorUdodad;
    const char* suffix;
  } kinds[] = {{true, " (VorUdodad)"}, {false, ""}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.vorUdodad);
    cAutoMain::ResetJobCounter();
    MakeJobs({kind.vorUdodad});
    oSignal* chosen = loaded.Board()->FindSignal(QStringLiteral("S2"));
    // Limits the original to S2, so the copy's set-up can be checked for honouring the selection
    // instead of taking all signals.
    jobs.front()->selectedSignals = {chosen};
    cRoutersDialog& d = Open(false);
    d.Maximize();
    ASSERT_FALSE(d.GetDuplicateButton()->isHidden());
    // An edit on the pages goes into the copy.
    auto* shape = d.GetPages()->widget(0)->findChild<cMenuAutoShapeComboBox*>();
    ASSERT_NE(shape, nullptr);
    // The shape expected after the edit: octagon if the page shows round, and round otherwise. It
    // is worked out before the index is changed.
    const int otherShape = d.GetWorkParams().front().tpViaShape == arvRound ? arvOctagon : arvRound;
    shape->setCurrentIndex(shape->currentIndex() == 0 ? 1 : 0);
    ASSERT_EQ(d.GetWorkParams().front().tpViaShape, otherShape);
    // A copy of the list as edited, to compare the new variant with later.
    const tArPassList edited = d.GetWorkParams();
    d.GetDuplicateButton()->click();

    ASSERT_EQ(jobs.size(), 2);
    cAutoMain* copy = jobs.back();
    EXPECT_EQ(dynamic_cast<cAutoVoronoiMain*>(copy) != nullptr, kind.vorUdodad);
    EXPECT_EQ(copy->JobNumber(), 1);
    // The copy is job 1 and stands in the second row, so its text starts with "2".
    EXPECT_EQ(d.GetList()->item(1)->text(), QStringLiteral("2 waiting ") + copy->GetResultText() + QString::fromLatin1(kind.suffix));
    EXPECT_TRUE(d.GetList()->item(1)->text().endsWith(QString::fromLatin1(kind.suffix)));
    EXPECT_EQ(d.GetCurrentRow(), 0) << "the copy is not selected";
    EXPECT_EQ(d.currentJob, jobs.front());
    EXPECT_EQ(copy->JobFileName(), folder.filePath(QStringLiteral("variants board_01.job")));
    EXPECT_TRUE(IsJobFile(copy->JobFileName()));
    EXPECT_EQ(PassVias(copy->GetPasses()), PassVias(edited));
    EXPECT_EQ(copy->GetPasses().front().tpViaShape, otherShape);
    EXPECT_EQ(copy->selectedSignals, QList<oSignal*>{chosen});
    ASSERT_NE(copy->statistics, nullptr);
    ASSERT_NE(copy->layout, nullptr);
    // Maps signal number to its keep flag. S1, number 1, is kept as it is, while S2, number 2, has
    // 0 and is the one to be routed.
    std::map<int, int> kept;
    for (const tSignal* signal = copy->layout->signalList; signal; signal = signal->next)
      kept[signal->number] = signal->keep;
    EXPECT_EQ(kept, (std::map<int, int>{{1, 1}, {2, 0}})) << "only the chosen signal S2 is routed";
    // Duplicating marks the chosen signals for the set-up; a mark left behind would affect the
    // next set-up.
    EXPECT_EQ(chosen->GetFlags() & kArRoutingMark, 0u) << "the marks are taken off again";
    EXPECT_EQ(copy->RouterDrawWindow(), nullptr);
    EXPECT_NE(copy->DisplayObject(), nullptr);
    // As with the other jobs, the pool must not delete the copy, because the list goes on using
    // it.
    EXPECT_FALSE(copy->autoDelete());
    EXPECT_FALSE(copy->NetClassKeys().empty());
    EXPECT_TRUE(d.GetDeleteButton()->isEnabled());
    DropJobs();
  }
}

// Adding copies the record of the page shown and puts the copy right behind it; deleting takes the
// record out. The passes after it are renumbered without a gap, and just the current variant is
// changed.
TEST_F(RoutersDialog, AddAndDelButtonsChangeThePassesOfTheVariant)
{
  // Adding at Route, pass 3 with via cost 30, gives 30 twice and moves the former passes 4 to 7 to
  // 5 to 8. Deleting Optimize2, pass 5, takes out 50, so 60 and 70 become passes 5 and 6.
  const struct {
    const char* page;
    bool add;
    std::vector<int> indices;
    std::vector<int> vias; // the original passes' via costs show which record went where
  } cases[] = {
      {"Route", true, {1, 2, 3, 4, 5, 6, 7, 8}, {10, 20, 30, 30, 40, 50, 60, 70}},
      {"Optimize2", false, {1, 2, 3, 4, 5, 6}, {10, 20, 30, 40, 60, 70}},
      {"Optimize4", true, {1, 2, 3, 4, 5, 6, 7, 8}, {10, 20, 30, 40, 50, 60, 70, 70}},
      {"Route", false, {1, 2, 3, 4, 5, 6, 7}, {10, 20, 30, 40, 50, 60, 70}}, // Route stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page << (c.add ? " Add" : " Del"));
    MakeJobs({false, false}, false);
    cRoutersDialog& d = Open(false);
    d.Maximize();
    cMenuAutoPagePass* page = PassPage(QString::fromLatin1(c.page));
    ASSERT_NE(page, nullptr) << TabTexts(d.GetPages()).join(QLatin1Char(' ')).toStdString();
    QPushButton* button = c.add ? page->GetAddButton() : page->GetDelButton();
    // Route has no Del button, so in that case the owner's function is called directly; it has to
    // leave the passes as they are.
    if (button)
      button->click();
    else
      c.add ? d.SendAddTab() : d.SendDelTab();
    // Delivers what the click posted to the dialog before the lists and tabs are read.
    QCoreApplication::sendPostedEvents(&d);
    EXPECT_EQ(PassIndices(d.GetWorkParams()), c.indices);
    EXPECT_EQ(PassVias(d.GetWorkParams()), c.vias);
    EXPECT_EQ(PassVias(jobs.front()->GetPasses()), c.vias) << "the variant takes the change at once";
    // The second variant has its own pass list. Seeing the original costs there rules out that
    // both share one.
    EXPECT_EQ(PassVias(jobs.back()->GetPasses()), (std::vector<int>{10, 20, 30, 40, 50, 60, 70}))
        << "the other variant keeps its passes";
    QStringList names;
    for (int index : c.indices)
      if (index != 1)
        names << GetPassName(index);
    QStringList shown = TabTexts(d.GetPages());
    // Drops the General tab, which stands for pass 1 and is left out of the expected names as
    // well.
    shown.removeFirst();
    for (QString& text : shown)
      text.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    EXPECT_EQ(shown, names);
    DropJobs();
  }
}

// The pages edit a working copy of the current variant. On a change of row the edits have to be in
// the variant that is left before the copy is filled from the next one.
TEST_F(RoutersDialog, SwitchingRowsStoresThePageEditsIntoTheVariantLeft)
{
  MakeJobs({false, false}, false);
  cRoutersDialog& d = Open(false);
  d.Maximize();
  cMenuAutoPagePass* route = PassPage(QStringLiteral("Route"));
  ASSERT_NE(route, nullptr);
  cCheckBox* active = route->GetActiveBox();
  ASSERT_NE(active, nullptr);
  // Remembers the state and flips it below, so the test does not depend on whether Route starts
  // active.
  const bool was = FindPass(jobs[0]->GetPasses(), 3)->Active != 0;
  active->setChecked(!was);
  d.GetList()->setCurrentRow(1);
  EXPECT_EQ(FindPass(jobs[0]->GetPasses(), 3)->Active != 0, !was);
  // The second variant still has the old value; the edit must not travel along with the selection.
  EXPECT_EQ(FindPass(jobs[1]->GetPasses(), 3)->Active != 0, was);
  EXPECT_EQ(FindPass(d.GetWorkParams(), 3)->Active != 0, was) << "the pages now edit the second variant";
  EXPECT_EQ(d.GetCurrentTab(), d.GetPages()->currentIndex()) << "the page shown is kept";
  EXPECT_EQ(AttachedJobs(), std::vector<cAutoMain*>{jobs[1]});
  // The second call folds the pages up again: the tab widget is gone and the button offers to open
  // it.
  d.Maximize();
  EXPECT_EQ(d.GetPages(), nullptr);
  EXPECT_EQ(d.GetPagesButton()->text(), QStringLiteral(">>"));
}

// The choice of the best variant needs just a list of jobs, so no board or dialog is made. More
// routed connections win, then fewer vias, then the earlier job. Failed jobs are left out, and -1
// means there is nobody to choose.
TEST(RoutersDialogBest, BestVariantRule)
{
  struct tJob {
    int connections;
    int routed; // -1: no statistics
    int vias;
    int state = arsCompleted;
  };
  // Take {10, 7, 0} against {10, 8, 20}: the second wins with 8 routed, and its 20 vias do not
  // count. Vias decide just between equal counts, as with {10, 8, 4} and {10, 8, 2}. A job without
  // statistics loses to one that has some but is still chosen when it is alone.
  const struct {
    const char* name;
    std::vector<tJob> jobs;
    int best;
  } cases[] = {
      {"all incomplete: most routed", {{10, 6, 1}, {10, 8, 9}, {10, 7, 0}}, 1},
      {"complete beats incomplete with fewer vias", {{10, 9, 0}, {10, 10, 5}}, 1},
      {"complete ones: fewer vias", {{10, 10, 5}, {10, 10, 3}, {10, 10, 4}}, 1},
      {"incomplete with equal routed counts: fewer vias", {{10, 8, 4}, {10, 8, 2}}, 1},
      {"a full tie keeps the earlier", {{10, 10, 3}, {10, 10, 3}}, 0},
      {"more routed but more vias", {{10, 7, 0}, {10, 8, 20}}, 1},
      {"no statistics lose", {{0, -1, 0}, {10, 2, 1}}, 1},
      {"no statistics alone", {{0, -1, 0}}, 0},
      {"a failed job is left out", {{10, 8, 4}, {10, 10, 0, arsError}}, 0},
      {"every job failed", {{10, 10, 0, arsError}, {10, 9, 0, arsError}}, -1},
      {"empty", {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QList<cAutoMain*> jobs;
    for (const tJob& j : c.jobs) {
      auto* job = new cAutoMain(0);
      jobs.append(job);
      job->SetState(j.state);
      // Leaves the statistics out altogether, which is a different case from a job with nothing
      // routed.
      if (j.routed < 0)
        continue;
      ASSERT_TRUE(InitStatistics(*job, true));
      job->statistics->connections = uint32_t(j.connections);
      // Connections made before the run and in earlier passes count as well.
      job->statistics->predefinedConnections = j.routed > 0 ? 1 : 0;
      // Spreads the total over three counters. For 8 routed, one is predefined, one pending and 6
      // current; for 1 routed, it is the predefined one alone. Vias are split in the same way: 5
      // become 1 pending and 4 current.
      job->statistics->pendingConnections = j.routed > 1 ? 1 : 0;
      job->statistics->current->routed = uint16_t(j.routed - int(job->statistics->predefinedConnections) -
                                                  int(job->statistics->pendingConnections));
      job->statistics->pendingVias = j.vias > 0 ? 1 : 0;
      job->statistics->current->vias = uint16_t(j.vias - int(job->statistics->pendingVias));
    }
    EXPECT_EQ(cRoutersDialog::BestVariant(jobs), c.best);
    qDeleteAll(jobs);
  }
}

// With automatic finish the dialog closes itself as soon as no job is waiting, running or
// interrupted, and makes the best variant the current one.
TEST_F(RoutersDialog, AutoFinishAcceptsTheBestOnceAllAreCompleted)
{
  MakeJobs({false, false, false}, false);
  const int routed[] = {1, 2, 2};
  const int vias[] = {0, 5, 3};
  // Job 0 routes 1 of 2 connections, jobs 1 and 2 route both with 5 and 3 vias. So job 2 is best
  // while it counts, and job 1 takes its place when job 2 has failed.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(InitStatistics(*jobs[i], true));
    jobs[i]->statistics->connections = 2;
    jobs[i]->statistics->current->routed = uint16_t(routed[i]);
    jobs[i]->statistics->current->vias = uint16_t(vias[i]);
  }
  const struct {
    int first; // the state of the first job
    int last;  // and of the third
    bool autoFinish;
    int result; // -1 still open
    int best;
  } cases[] = {
      {arsCompleted, arsRunning, true, -1, 0},
      {arsCompleted, arsWaiting, true, -1, 0},
      {arsCompleted, arsInterrupted, true, -1, 0},
      {arsCompleted, arsCompleted, false, -1, 0},
      {arsCompleted, arsCompleted, true, QDialog::Accepted, 2},
      // A failed job has ended too; the best of the others is taken.
      {arsCompleted, arsError, true, QDialog::Accepted, 1},
      {arsError, arsError, true, QDialog::Accepted, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " " << c.last << " " << c.autoFinish);
    jobs[0]->SetState(c.first);
    jobs[1]->SetState(arsCompleted);
    jobs[2]->SetState(c.last);
    cRoutersDialog& d = Open(true, c.autoFinish);
    // Starts from 1, so the 0 expected after accepting must have been written by the dialog.
    d.keepJobFiles = 1;
    // QDialog's result starts at 0, which equals Rejected. Setting -1 first makes an open dialog
    // distinguishable from a rejected one.
    d.setResult(-1);
    // Does by hand what the timer does at intervals, so the test need not wait for it.
    d.RefreshJobs();
    EXPECT_EQ(d.result(), c.result);
    EXPECT_EQ(d.currentJob, jobs[c.best]);
    EXPECT_EQ(d.GetList()->currentRow(), c.best);
    if (c.result == QDialog::Accepted)
      EXPECT_EQ(d.keepJobFiles, 0u);
    dialog.reset();
  }
  // Every variant failed: nothing to take over.
  for (cAutoMain* job : jobs)
    job->SetState(arsError);
  cRoutersDialog& d = Open(true, true);
  d.setResult(-1);
  d.RefreshJobs();
  // All jobs have ended and none can be taken, so the dialog closes as rejected instead of staying
  // open for good.
  EXPECT_EQ(d.result(), QDialog::Rejected);
}

// The complete unattended path: jobs run on the pool while the dialog's own event loop turns, and
// the refresh timer notices the end and closes it.
TEST_F(RoutersDialog, RunWithoutUserClosesItselfWithTheBestVariant)
{
  MakeJobs({false, true, false});
  // As the job runner starts them when nobody presses Start.
  oBoard* board = loaded.Board();
  for (cAutoMain* job : jobs) {
    // Preparing comes before the job is handed to the pool, since it may begin to run as soon as
    // start is called.
    ASSERT_TRUE(job->PrepareForRun(*board));
    QThreadPool::globalInstance()->start(job);
  }
  cRoutersDialog& d = Open(true, true);
  // Only a dialog that never closes is stopped here.
  QTimer::singleShot(20000, &d, &QDialog::reject);
  // Execute blocks until the dialog closes and is true when it was accepted, so the rejecting
  // timer above would show up as a failure.
  ASSERT_TRUE(d.Execute()) << "closed by the refresh timer";
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(d.keepJobFiles, 0u);
  ASSERT_NE(d.currentJob, nullptr);
  // The rule is applied again to the finished jobs, which have to give the variant the dialog
  // picked.
  EXPECT_EQ(d.currentJob, jobs[cRoutersDialog::BestVariant(jobs)]);
  for (cAutoMain* job : jobs)
    EXPECT_EQ(job->GetState(), arsCompleted);
  EXPECT_DOUBLE_EQ(d.currentJob->GetRoutedPercent(), 100.0);
}

namespace {

// Counts the refreshes and passes them on, so the job still behaves like a plain one.
class cRefreshCountingJob : public cAutoMain
{
public:
  void RefreshStatus() override
  {
    ++refreshed;
    cAutoMain::RefreshStatus();
  }
  int refreshed = 0;
};

// Keeps the event loop turning, as a message box does, for longer than one refresh.
void TurnEventLoop()
{
  // Measures elapsed time instead of counting rounds, because processEvents may return well before
  // its 50 milliseconds are over.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 1300)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

// A message box during duplication keeps the event loop going, so the refresh timer could fire
// while the job list is being changed. This checks that it is held back then and works again
// afterwards.
TEST_F(RoutersDialog, RefreshTimerWaitsWhileAVariantIsDuplicated)
{
  auto* job = new cRefreshCountingJob;
  jobs.append(job);
  job->CopyPassesFrom(loaded.Board()->GetAutorouterParams());
  // A grid the set-up refuses, with a message.
  job->Passes().front().RoutingGrid = 1;
  cRoutersDialog& d = Open(false);
  int messages = 0;
  // Answers messages in place of a box. The first one turns the event loop for longer than a
  // refresh interval, right in the middle of DuplicateThread; later ones return at once, so the
  // test does not wait repeatedly.
  const cMessageHook previous = SetMessageHook([&](int, const QString&) {
    if (++messages == 1)
      TurnEventLoop();
    return int(mbOk);
  });
  d.DuplicateThread();
  // The hook refers to local variables of this test, so the previous one has to be put back before
  // they go.
  SetMessageHook(previous);
  EXPECT_GT(messages, 0);
  EXPECT_EQ(jobs.size(), 2) << "the copy stays although its set-up failed";
  EXPECT_EQ(job->refreshed, 0) << "no refresh while the list changes";
  // The counterpart to the check above: without it, a timer that never fires would pass too.
  TurnEventLoop();
  EXPECT_GT(job->refreshed, 0) << "the timer refreshes otherwise";
}

// An empty list must not count as "all completed". Unfolding the pages and duplicating are
// harmless as well when there is no current job.
TEST_F(RoutersDialog, AutoFinishWithoutVariantsNeverAccepts)
{
  cRoutersDialog& d = Open(true, true);
  d.RefreshJobs();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.currentJob, nullptr);
  d.Maximize();
  d.DuplicateThread();
  EXPECT_TRUE(jobs.isEmpty());
  EXPECT_EQ(d.GetPages(), nullptr);
}

// Both buttons accept the dialog with the selected variant. They differ in keepJobFiles, by which
// the caller learns whether the job files are still wanted.
TEST_F(RoutersDialog, EvaluateKeepsTheJobFilesEndJobDoesNot)
{
  MakeJobs({false, false}, false);
  const struct {
    bool evaluate;
    uint32_t keep;
  } cases[] = {{true, 1}, {false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.evaluate);
    cRoutersDialog& d = Open(true);
    // Chooses the second row, so the check on currentJob can tell the selected variant from the
    // default one.
    d.GetList()->setCurrentRow(1);
    (c.evaluate ? d.GetStartButton() : d.GetOkButton())->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.keepJobFiles, c.keep);
    EXPECT_EQ(d.currentJob, jobs[1]);
    dialog.reset();
  }
}

// Pressing Start turns the dialog from editing to watching: the button becomes "Evaluate", End Job
// is enabled, and the variants and their pages can no longer be changed.
TEST_F(RoutersDialog, StartRunsEveryVariantOnThePool)
{
  // These jobs are fully set up, since they are really routed here.
  MakeJobs({false, false});
  cRoutersDialog& d = Open(false);
  d.Maximize();
  d.GetStartButton()->click();
  EXPECT_TRUE(d.IsStarted());
  EXPECT_EQ(d.GetStartButton()->text(), QStringLiteral("Evaluate"));
  EXPECT_TRUE(d.GetOkButton()->isEnabled());
  EXPECT_FALSE(d.GetDuplicateButton()->isEnabled());
  EXPECT_FALSE(d.GetDeleteButton()->isEnabled());
  EXPECT_TRUE(d.GetButtonGroup()->isHidden());
  ASSERT_NE(d.GetPages(), nullptr);
  for (int i = 0; i < d.GetPages()->count(); ++i)
    EXPECT_FALSE(d.GetPages()->widget(i)->isEnabled()) << "the pages are read-only now";
  // Waits for the routing threads first; the refresh that follows then sees final states and not a
  // moment in between.
  QThreadPool::globalInstance()->waitForDone();
  d.RefreshJobs();
  for (cAutoMain* job : jobs) {
    EXPECT_EQ(job->GetState(), arsCompleted);
    EXPECT_DOUBLE_EQ(job->GetRoutedPercent(), 100.0);
  }
  // Delivers the queued finished signals, which rewrite the rows.
  QCoreApplication::sendPostedEvents(&d);
  EXPECT_TRUE(RowTexts(d.GetList()).first().startsWith(QStringLiteral("1 completed ")))
      << RowTexts(d.GetList()).join(QLatin1Char('|')).toStdString();
  EXPECT_NE(d.result(), QDialog::Accepted) << "without autoFinish the dialog stays";
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
}

// Loading replaces the passes of the current variant and of the pages together; saving writes them
// out. The control file name follows each successful step and stays as it was after a failed or
// cancelled one.
TEST_F(RoutersDialog, LoadAndSaveControlFiles)
{
  MakeJobs({false, false}, false);
  cRoutersDialog& d = Open(false);
  d.Maximize();
  cFileDialogAnswer files;
  // A file of the first variant's passes with Route's via cost changed.
  tArPassList changed = jobs[0]->GetPasses();
  // Changes the local copy alone, so the jobs still have 30 and the 33 seen later has to come from
  // the file.
  FindPass(changed, 3)->cfVia = 33;
  const QString written = folder.filePath(QStringLiteral("other.ctl"));
  ASSERT_TRUE(WriteControlFile(written, changed, false));

  files.answer = written;
  d.Load();
  QCoreApplication::sendPostedEvents(&d);
  EXPECT_EQ(files.asked, QStringList{QStringLiteral("Load")});
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(FindPass(jobs[0]->GetPasses(), 3)->cfVia, 33);
  EXPECT_EQ(FindPass(d.GetWorkParams(), 3)->cfVia, 33);
  // Loading concerns the selected variant; the other one keeps its 30.
  EXPECT_EQ(FindPass(jobs[1]->GetPasses(), 3)->cfVia, 30);
  EXPECT_EQ(d.GetControlFileName(), written);
  ASSERT_NE(d.GetPages(), nullptr);

  // A file that does not read changes nothing.
  const QString broken = folder.filePath(QStringLiteral("broken.ctl"));
  {
    // The inner block closes the file at its end, so the text is on disk before Load reads it.
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Route]\n  NoSuchParameter = 5\n");
  }
  files.answer = broken;
  d.Load();
  QCoreApplication::sendPostedEvents(&d);
  EXPECT_EQ(FindPass(jobs[0]->GetPasses(), 3)->cfVia, 33);
  EXPECT_EQ(FindPass(d.GetWorkParams(), 3)->cfVia, 33);
  // Still the name of the last file that was read properly, not the one just refused.
  EXPECT_EQ(d.GetControlFileName(), written);

  const QString saved = folder.filePath(QStringLiteral("saved.ctl"));
  files.answer = saved;
  // Removes what the refused file has left in the list, so that the check after saving sees new
  // messages alone.
  answers.Clear();
  QStringList told;
  const int listener = AddFileChangeListener([&](int kind, const QString& path) {
    if (kind == 0)
      told << path;
  });
  d.Save();
  // The listener writes into a local list, so it has to be removed before that goes out of scope.
  RemoveFileChangeListener(listener);
  EXPECT_EQ(told, QStringList{saved}) << "the file tree hears of the new file";
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(files.asked.last(), QStringLiteral("Save as"));
  EXPECT_EQ(d.GetControlFileName(), saved);
  tArPassList back;
  // Reads the file without allowing the extended keys, which shows that the dialog wrote none.
  ASSERT_TRUE(LoadArControlFile(saved, back, false));
  EXPECT_EQ(FindPass(back, 3)->cfVia, 33);

  files.answer.clear();
  d.Load();
  EXPECT_EQ(d.GetControlFileName(), saved) << "a cancelled file dialog changes nothing";
}

// Writes and reads with the same dialog. Nothing is lost but the "auto" directions, which come
// back as the nearest thing a plain file can hold.
TEST_F(RoutersDialog, WhatSaveWritesLoadReadsBack)
{
  // A BGA variant keeps the board's directions, "auto" among them, which a file
  // without the extended keys cannot hold; the dialog must still read its own file.
  MakeJobs({false}, false);
  tArPassParams& head = jobs[0]->Passes().front();
  head.PrefDir[0] = ardAutomatic;
  head.PrefDir[15] = ardAutomatic;
  FindPass(jobs[0]->Passes(), 3)->cfVia = 41;
  cRoutersDialog& d = Open(false, false, true);
  cFileDialogAnswer files;
  files.answer = folder.filePath(QStringLiteral("bga variant.ctl"));
  d.Save();
  ASSERT_TRUE(QFile::exists(files.answer));
  // Puts another value in place after saving, so the 41 found later must have been read from the
  // file.
  FindPass(jobs[0]->Passes(), 3)->cfVia = 7;

  d.Load();
  QCoreApplication::sendPostedEvents(&d);
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(d.GetControlFileName(), files.answer);
  EXPECT_EQ(FindPass(jobs[0]->GetPasses(), 3)->cfVia, 41) << "read back";
  // "Auto" has become ardAny on the top and bottom layers, while a layer that was not routed stays
  // so.
  EXPECT_EQ(jobs[0]->GetPasses().front().PrefDir[0], ardAny);
  EXPECT_EQ(jobs[0]->GetPasses().front().PrefDir[15], ardAny);
  EXPECT_EQ(jobs[0]->GetPasses().front().PrefDir[1], ardNotRouted);
}

namespace {

// A VorUdodad job that waits at its topological pass until it is let through, so that it
// is seen running.
class cHeldVorUdodadJob : public cAutoVoronoiMain
{
public:
  // The semaphore belongs to the test and must live until the job has run through.
  explicit cHeldVorUdodadJob(QSemaphore* gate) : gate(gate) {}
  bool VorUdodadPass(tSignal* signalList) override
  {
    // Blocks the pool thread, not the dialog's, so the dialog can be refreshed and drawn while the
    // job counts as running.
    gate->acquire();
    return cAutoVoronoiMain::VorUdodadPass(signalList);
  }

private:
  QSemaphore* gate;
};

} // namespace

// Takes three pictures: before the start, with one job held in its run, and after all have ended.
TEST_F(RoutersDialog, Screenshots)
{
  QSemaphore gate;
  MakeJobs({false, true}, true, [&](bool vorUdodad) -> cAutoMain* {
    return vorUdodad ? new cHeldVorUdodadJob(&gate) : new cAutoMain;
  });
  cRoutersDialog& d = Open(false);
  d.Maximize();
  EXPECT_GT(CountInk(SaveScreenshot(&d, QStringLiteral("autorouter-variants-pages"))), 2000);
  d.GetStartButton()->click();
  // Brings the Route page to the front for the next picture.
  PassPage(QStringLiteral("Route"));
  QElapsedTimer clock;
  clock.start();
  // The pool starts jobs in its own time, so this polls for the running state and gives up after
  // ten seconds instead of hanging.
  while (jobs[1]->GetState() != arsRunning && clock.elapsed() < 10000)
    QThread::msleep(5);
  d.RefreshJobs();
  EXPECT_TRUE(d.GetList()->item(1)->text().startsWith(QStringLiteral("2 running "))) << d.GetList()->item(1)->text().toStdString();
  d.resize(d.sizeHint());
  EXPECT_GT(CountInk(SaveScreenshot(&d, QStringLiteral("autorouter-variants-running"))), 2000);
  // Lets the held job go on. Without it the wait on the next line would never end.
  gate.release();
  QThreadPool::globalInstance()->waitForDone();
  d.RefreshJobs();
  QCoreApplication::sendPostedEvents(&d);
  d.UpdateList();
  d.resize(d.sizeHint());
  EXPECT_GT(CountInk(SaveScreenshot(&d, QStringLiteral("autorouter-variants-done"))), 2000);
}

// The same path without the variants dialog: the main setup's choices are turned into a set of
// jobs, and each of them has to route the whole board.
TEST(RoutingVariantsRun, EveryVariantOfAnAutomaticSetupRoutesTheBoard)
{
  QTemporaryDir folder;
  cMessageAnswers answers;
  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(VariantsBoardText());
  ASSERT_NE(loaded.Board(), nullptr) << loaded.report.toStdString();
  // The editor's document owns the drawing from here on.
  oDrawing* drawing = loaded.drawing.release();
  drawing->SetName(folder.filePath(QStringLiteral("variants.brd")));
  ManagedRef document =
      cDocumentManager::Instance().CreateDocument(drawing, cDocumentManager::Instance().FindTypeById("board"));
  cEditorWindow editor(wkBoard);
  editor.SetDocument(document);
  oBoard* board = drawing->GetBoard();
  tArPassParams& head = board->GetAutorouterParams().Passes().front();
  // Just the top and bottom layers are routed, both automatic, so that the job creation has to try
  // out direction pairs for them.
  std::fill(head.PrefDir, head.PrefDir + 16, uint8_t(ardNotRouted));
  head.PrefDir[0] = head.PrefDir[15] = ardAutomatic;
  head.AutoGrid = 1;
  head.Efforts = 1;
  head.VorUdodadVariant = 1;
  // The setup copies the board's parameters when it is built, so the head record is filled in
  // before. It is never shown; CreateJobs just reads its values.
  cMainMenuAuto setup(&editor, QString());

  QList<cAutoMain*> jobs;
  QList<cAutoBGAMain*> bgaJobs;
  drawing->BeginUndoStep(QStringLiteral("AUTO"));
  ASSERT_TRUE(CreateJobs(&editor, jobs, bgaJobs, setup, false));
  // One VorUdodad job plus 3 grids times 3 direction pairs makes 10.
  ASSERT_EQ(jobs.size(), 1 + 3 * 3) << "the VorUdodad, then three grids of three direction pairs";
  cDrawWindow* window = editor.GetDrawWindow();
  for (cAutoMain* job : jobs) {
    // Names the file after the board without its extension: "variants.brd" and job 3 give
    // "variants_03.job".
    job->SetJobFileName(StripFileExtension(drawing->GetName()) + QString::asprintf("_%02d.job", job->JobNumber()));
    // The same order as in the fixture: mark, set up, unmark, write, read back. Preparing comes
    // last, right before the job goes to the pool.
    cAutoMain::MarkAllSignals(drawing, true);
    EXPECT_TRUE(SetUpVariantJob(*job, window, true)) << job->JobNumber();
    cAutoMain::MarkAllSignals(drawing, false);
    EXPECT_TRUE(WriteVariantJobFile(*job, *board));
    EXPECT_TRUE(LoadJobState(*job, false));
    EXPECT_TRUE(job->PrepareForRun(*board));
    job->setAutoDelete(false);
    QThreadPool::globalInstance()->start(job);
  }
  // Everything has to be finished before the undo step is closed and the states are read.
  QThreadPool::globalInstance()->waitForDone();
  drawing->EndUndoStep();
  for (cAutoMain* job : jobs) {
    SCOPED_TRACE(job->JobNumber());
    EXPECT_EQ(job->GetState(), arsCompleted);
    EXPECT_DOUBLE_EQ(job->GetRoutedPercent(), 100.0);
    EXPECT_TRUE(IsJobFile(job->JobFileName()));
  }
  const int best = cRoutersDialog::BestVariant(jobs);
  // Stops the test when no job can be chosen, since -1 must not be used as an index below.
  ASSERT_GE(best, 0);
  EXPECT_DOUBLE_EQ(jobs[best]->GetRoutedPercent(), 100.0);
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  // The canvas lets go of any job's display object before the jobs are deleted.
  window->SetHighlightObject(nullptr, 0);
  qDeleteAll(jobs);
}
