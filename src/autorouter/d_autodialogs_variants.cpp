/*
 * Shows the routing variants in a list, lets the user edit their parameters and runs them on the
 * global thread pool. workParams is a working copy of the current job's passes, and the tab pages
 * hold pointers into it; edits go from the pages to the copy and then to the job through
 * SetPasses. The pages therefore have to be destroyed before passes are added or removed. Once
 * started, the pages are locked and a one-second timer polls the jobs and, in an automatic run,
 * closes the dialog with the best variant.
 */
#include "autorouter/d_autodialogs.h"

#include "UI/textwindow.h"
#include "autorouter/armain.h"
#include "autorouter/armain_variants.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "autorouter/arvoronoi.h"
#include "checks/designrules.h"
#include "editor/drawwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_signal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The dialog's private events.
constexpr int kRoutersRebuildPages = 1001;
constexpr int kRoutersAddPass = 1002;
constexpr int kRoutersDeletePass = 1003;

// Taken only while a variant is deleted.
QMutex& RoutersDeleteLock()
{
  static QMutex lock(QMutex::Recursive);
  return lock;
}

// What the best-variant rule compares of a job.
struct tVariantScore {
  bool complete = false;
  uint32_t routed = 0;
  uint32_t vias = 0;
};

// Reads the figures under the job's mutex, since a pool thread may be routing meanwhile. Pending
// and predefined connections count as routed: 90 current, 6 pending and 4 predefined out of 100
// make the variant complete.
tVariantScore ScoreOfVariant(cAutoMain* job)
{
  tVariantScore score;
  QMutexLocker lock(job->Mutex());
  const tArStatistics* s = job->statistics;
  // A job without statistics has no result to offer.
  if (s == nullptr || s->current == nullptr)
    return score;
  score.routed = uint32_t(s->current->routed) + s->pendingConnections + s->predefinedConnections;
  score.complete = score.routed == s->connections;
  score.vias = uint32_t(s->current->vias) + s->pendingVias;
  return score;
}

// Tells whether b beats a: completeness first, then more routed connections, then fewer vias. An
// incomplete 97 with 40 vias beats an incomplete 95 with 10, while between two complete variants
// 25 vias beat 30. Equal scores give false, so BestVariant keeps the earlier one.
bool BetterVariant(const tVariantScore& b, const tVariantScore& a)
{
  if (!a.complete && b.complete)
    return true;
  if (!a.complete && !b.complete && a.routed < b.routed)
    return true;
  const bool comparable = a.complete == b.complete && (a.complete || a.routed == b.routed);
  return comparable && b.vias < a.vias;
}

} // namespace

cRoutersDialog::cRoutersDialog(cDrawWindow* editor, QList<cAutoMain*>* jobs, bool started, bool autoFinish,
                               bool bgaMode)
  : cMenuAutoPageOwner(editor ? editor->window() : nullptr, QString()), editor(editor), jobs(jobs),
    started(started), autoFinish(autoFinish), bgaMode(bgaMode)
{
  pane = new QWidget;
  auto* paneLayout = new QHBoxLayout(pane);
  paneLayout->setContentsMargins(0, 0, 0, 0);
  auto* left = new QWidget;
  auto* column = new QVBoxLayout(left);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new QLabel(bgaMode ? TR("BGA(s)") : TR("Routing Variants")));
  list = new QListWidget;
  list->setMinimumWidth(300);
  column->addWidget(list);
  if (!bgaMode) {
    auto* note = new QLabel(TR("Percentage may decrease after final processing of polygons."));
    note->setWordWrap(true);
    column->addWidget(note);
  }
  paneLayout->addWidget(left);

  // The working copy has to match the current job from the start, because StartStopAllThreads
  // writes it back to that job even if no page was opened.
  if (jobs && !jobs->isEmpty()) {
    currentJob = jobs->front();
    CopyPassList(currentJob->GetPasses(), workParams);
  }
  UpdateList();
  connect(list, &QListWidget::currentRowChanged, this, &cRoutersDialog::SetCurrentRow);
  timerId = startTimer(1000, Qt::CoarseTimer);

  startButton = AddButton(TR("Evaluate"), QDialogButtonBox::ActionRole);
  connect(startButton, &QPushButton::clicked, this, &cRoutersDialog::StartStopAllThreads);
  if (!started) {
    startButton->setText(TR("Start"));
    if (GetOkButton())
      GetOkButton()->setEnabled(false);
  }
  startButton->setFocus();
  pagesButton = AddButton(QStringLiteral(">>"), QDialogButtonBox::ActionRole);
  connect(pagesButton, &QPushButton::clicked, this, &cRoutersDialog::Maximize);

  buttonGroup = new cButtonGroup(QString(), left, true, false);
  duplicateButton = new QPushButton(TR("Duplicate"));
  deleteButton = new QPushButton(TR("Delete"));
  buttonGroup->AddButton(duplicateButton, 0);
  buttonGroup->AddButton(deleteButton, 1);
  column->addWidget(buttonGroup);
  connect(duplicateButton, &QPushButton::clicked, this, &cRoutersDialog::DuplicateThread);
  connect(deleteButton, &QPushButton::clicked, this, &cRoutersDialog::DeleteThread);
  buttonGroup->hide();
  if (started) {
    duplicateButton->setEnabled(false);
    deleteButton->setEnabled(false);
    duplicateButton->hide();
    deleteButton->hide();
  }
  if (jobs == nullptr || jobs->size() < 2)
    deleteButton->setEnabled(false);

  setMinimumHeight(360);
  GetContentLayout()->addWidget(pane);
  setWindowTitle(TR("Routing Variants Dialog"));
  SetOptionalButtonText(TR("End Job"));
  if (bgaMode) {
    startButton->hide();
    if (GetOkButton())
      GetOkButton()->hide();
    pagesButton->hide();
  }
}

// The pages point into workParams, so they are deleted here; left to the parent widget, they would
// outlive it.
cRoutersDialog::~cRoutersDialog()
{
  if (timerId != 0)
    killTimer(timerId);
  DestroyPages();
}

QWidget* cRoutersDialog::GetButtonGroup() const { return buttonGroup; }

oDrawing* cRoutersDialog::Drawing() const { return editor ? editor->GetDrawing() : nullptr; }

QString cRoutersDialog::RowText(cAutoMain* job)
{
  QString text = QStringLiteral("%1 %2 %3").arg(job->JobNumber() + 1).arg(job->GetStateName(), job->GetResultText());
  if (job->useVorUdodad)
    text += QStringLiteral(" (VorUdodad)");
  return text;
}

// Returns the row of the best variant, or -1 if the list is empty or all jobs failed. The first
// job without an error is taken whatever its score; later ones have to beat it.
int cRoutersDialog::BestVariant(const QList<cAutoMain*>& jobs)
{
  int best = -1;
  tVariantScore bestScore;
  for (int i = 0; i < jobs.size(); ++i) {
    if (jobs[i]->GetState() == arsError)
      continue;
    const tVariantScore score = ScoreOfVariant(jobs[i]);
    if (best < 0 || BetterVariant(score, bestScore)) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

void cRoutersDialog::UpdateList()
{
  // Clearing and refilling changes the list's current row. With signals blocked, this does not
  // reach SetCurrentRow as if the user had picked a row.
  const QSignalBlocker blocker(list);
  list->clear();
  if (jobs)
    for (cAutoMain* job : *jobs)
      list->addItem(RowText(job));
  if (currentRow >= 0)
    list->setCurrentRow(currentRow);
  // The rows carry the pass, the percentage and the vias: the list grows to show them.
  list->setMinimumWidth(std::max(300, list->sizeHintForColumn(0) + 2 * list->frameWidth() + 8));
}

// Makes another variant current. Before the start, open pages are first stored in the old job,
// because the working copy is overwritten next; the draw window then moves from the old job to the
// new one. A row outside the list leaves the current variant unchanged.
void cRoutersDialog::SetCurrentRow(int Row)
{
  if (Row == currentRow)
    return;
  const int count = jobs ? jobs->size() : 0;
  cAutoMain* newJob = Row >= 0 && Row < count ? jobs->at(Row) : nullptr;
  cAutoMain* oldJob = currentRow >= 0 && currentRow < count ? jobs->at(currentRow) : nullptr;
  if (newJob) {
    currentJob = newJob;
    if (oldJob) {
      if (pages && !started) {
        AcceptItems(false);
        oldJob->SetPasses(workParams);
      }
      oldJob->SetRouterDrawWindow(nullptr);
    }
    newJob->SetRouterDrawWindow(editor);
    // The working copy follows the current variant also while the pages are hidden, so
    // that starting or duplicating never hands one variant's parameters to another.
    CopyPassList(newJob->GetPasses(), workParams);
    if (pages)
      RebuildPages();
    currentRow = Row;
    {
      const QSignalBlocker blocker(list);
      list->setCurrentRow(Row);
    }
    newJob->RefreshTexts();
  }
  if (pages)
    pages->setCurrentIndex(currentTab);
}

// Serves one button in two phases. Before the run it stores the edits in the current job, then
// prepares and queues each job; after the start it closes the dialog as accepted.
void cRoutersDialog::StartStopAllThreads()
{
  if (started) {
    keepJobFiles = 1;
    accept();
    return;
  }
  AcceptItems(false);
  startButton->setText(TR("Evaluate"));
  if (QPushButton* ok = GetOkButton()) {
    ok->setEnabled(true);
    ok->setFocus();
  }
  duplicateButton->setEnabled(false);
  deleteButton->setEnabled(false);
  if (currentJob)
    currentJob->SetPasses(workParams);
  oDrawing* drawing = Drawing();
  const oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (jobs)
    for (cAutoMain* job : *jobs) {
      if (board)
        job->PrepareForRun(*board);
      QThreadPool::globalInstance()->start(job);
    }
  // Set before the rebuild, because BuildPages reads it to disable the pages.
  started = true;
  if (pages)
    RebuildPages();
  buttonGroup->hide();
}

void cRoutersDialog::Maximize()
{
  if (currentJob == nullptr)
    return;
  setUpdatesEnabled(false);
  AcceptItems(false);
  if (pages) {
    if (!started)
      currentJob->SetPasses(workParams);
    pagesButton->setText(QStringLiteral(">>"));
    DestroyPages();
    duplicateButton->hide();
    deleteButton->hide();
    buttonGroup->hide();
    pane->adjustSize();
    adjustSize();
  } else {
    BuildPages();
  }
  setUpdatesEnabled(true);
  for (int i = 0; i < 2; ++i) {
    pane->adjustSize();
    adjustSize();
  }
  repaint();
}

void cRoutersDialog::BuildPages()
{
  if (currentJob == nullptr)
    return;
  pages = new QTabWidget;
  // Copied before the pages are made, as they keep addresses of its elements. From here until
  // DestroyPages the list must not grow or shrink.
  CopyPassList(currentJob->GetPasses(), workParams);
  if (!started) {
    duplicateButton->setVisible(true);
    deleteButton->setVisible(true);
  }
  if (!workParams.empty()) {
    const oDrawing* drawing = Drawing();
    auto* general = new cMenuAutoPageGeneral(pages, &workParams.front(), drawing, this);
    general->setEnabled(!started);
    const bool vorUdodad = currentJob->useVorUdodad != 0;
    // Entry 0 belongs to the general page made above. Later entries get a pass page each, except
    // those with index 1.
    for (size_t i = 1; i < workParams.size(); ++i)
      if (workParams[i].index != 1) {
        auto* page = new cMenuAutoPagePass(pages, &workParams[i], drawing, vorUdodad, this);
        page->setEnabled(!started);
      }
  }
  // The tab is set before the signal is connected: adding the first tab already reports a change,
  // which would overwrite the remembered currentTab with 0.
  pages->setCurrentIndex(currentTab);
  connect(pages, &QTabWidget::currentChanged, this, &cRoutersDialog::CurrentTabChanged);
  pagesButton->setText(QStringLiteral("<<"));
  buttonGroup->setVisible(!started);
  pane->layout()->addWidget(pages);
  pages->show();
}

void cRoutersDialog::DestroyPages()
{
  if (pages == nullptr)
    return;
  disconnect(pages, nullptr, this, nullptr);
  pages->hide();
  delete pages;
  pages = nullptr;
}

void cRoutersDialog::RebuildPages()
{
  DestroyPages();
  BuildPages();
}

void cRoutersDialog::CurrentTabChanged()
{
  if (pages)
    currentTab = pages->currentIndex();
}

// Adds a variant with the working parameters and the current job's router class and signal
// selection. busy makes timerEvent skip its refresh until the new job is set up.
void cRoutersDialog::DuplicateThread()
{
  if (jobs == nullptr || currentJob == nullptr)
    return;
  busy = true;
  cAutoMain* job = currentJob->useVorUdodad ? new cAutoVoronoiMain : new cAutoMain;
  jobs->append(job);
  job->SetPasses(workParams);
  oDrawing* drawing = Drawing();
  if (drawing)
    job->SetJobFileName(StripFileExtension(drawing->GetName()) + QString::asprintf("_%02d.job", job->JobNumber()));

  // With no selection all signals stay marked; otherwise the marks are cleared and set again for
  // the selected signals alone. They sit on the drawing's signals, so they are removed whether or
  // not the set-up succeeds.
  cAutoMain::MarkAllSignals(drawing, true);
  job->selectedSignals = currentJob->selectedSignals;
  if (!job->selectedSignals.isEmpty()) {
    cAutoMain::MarkAllSignals(drawing, false);
    for (oSignal* signal : job->selectedSignals)
      signal->SetFlags(kArRoutingMark);
  }
  // A failed set-up or file write has been reported by the job store; the variant stays.
  if (SetUpVariantJob(*job, editor, false)) {
    cAutoMain::MarkAllSignals(drawing, false);
    if (oBoard* board = drawing ? drawing->GetBoard() : nullptr) {
      WriteVariantJobFile(*job, *board);
      LoadJobState(*job, false);
    }
  } else {
    cAutoMain::MarkAllSignals(drawing, false);
  }
  if (drawing && drawing->GetDesignRules())
    job->FillNetClassKeys(*drawing->GetDesignRules());

  job->SetRouterDrawWindow(nullptr);
  (new cTempAutoObject(job))->setParent(job);
  // The job runs in a pool thread, but widgets belong to the GUI thread; queued connections make
  // UpdateList run there.
  connect(job, &cAutoMain::started, this, &cRoutersDialog::UpdateList, Qt::QueuedConnection);
  connect(job, &cAutoMain::finished, this, &cRoutersDialog::UpdateList, Qt::QueuedConnection);
  connect(job, &cAutoMain::UpdateList, this, &cRoutersDialog::UpdateList, Qt::QueuedConnection);
  // The pool would otherwise delete the job after its run, while the jobs list still points to it.
  job->setAutoDelete(false);
  UpdateList();
  if (jobs->size() > 1)
    deleteButton->setEnabled(true);
  busy = false;
}

void cRoutersDialog::DeleteThread()
{
  deleteButton->setEnabled(false);
  QMutexLocker lock(&RoutersDeleteLock());
  const int n = jobs ? jobs->size() : 0;
  const int r = currentRow;
  if (n < 2 || r < 0 || r >= n) {
    deleteButton->setEnabled(n >= 2);
    return;
  }
  busy = true;
  cAutoMain* removed = jobs->at(r);
  // The following variant is selected first, so the removed job gives up the draw window. With A,
  // B, C and row 1 removed, C goes from row 2 to row 1. currentRow becomes -1 because the row
  // numbers have shifted and SetCurrentRow could detach the wrong job.
  if (r < n - 1) {
    SetCurrentRow(r + 1);
    jobs->removeAt(r);
    currentRow = -1;
    SetCurrentRow(r);
  } else {
    // The last row has no successor, so row 0 is current in between. Because currentRow is -1, the
    // second selection detaches no old job, and the first job gives up the draw window below. With
    // n = 2 the new choice is row 0 itself, which keeps it.
    SetCurrentRow(0);
    jobs->removeAt(n - 1);
    currentRow = -1;
    SetCurrentRow(n - 2);
    if (n - 2 > 0)
      jobs->front()->SetRouterDrawWindow(nullptr);
  }
  UpdateList();
  if (pages)
    RebuildPages();
  if (!removed->JobFileName().isEmpty())
    QFile::remove(removed->JobFileName());
  delete removed;
  busy = false;
  deleteButton->setEnabled(jobs->size() >= 2);
}

// Reads the file into a copy of the job's passes, so a failed load leaves the job unchanged. With
// pages open, the posted rebuild deletes them and BuildPages then fetches the new passes from the
// job.
void cRoutersDialog::Load()
{
  if (currentJob == nullptr)
    return;
  const QString path = AskArControlFile(Drawing(), false);
  if (path.isEmpty())
    return;
  tArPassList loaded = currentJob->GetPasses();
  if (!LoadArControlFile(path, loaded, false))
    return;
  currentJob->SetPasses(loaded);
  controlFileName = path;
  // The pages are bound to the working copy; they go before it changes.
  if (pages)
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kRoutersRebuildPages)));
  else
    workParams = loaded;
}

void cRoutersDialog::Save()
{
  if (!AcceptItems(true))
    return;
  const QString path = AskArControlFile(Drawing(), true, controlFileName);
  if (path.isEmpty())
    return;
  WriteControlFile(path, workParams, false);
  controlFileName = path;
  NotifyFileChanged(path);
}

// Posted instead of called, because ChangePasses deletes the pages and this way runs after the
// requesting handler has returned.
void cRoutersDialog::SendAddTab() { QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kRoutersAddPass))); }

void cRoutersDialog::SendDelTab() { QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kRoutersDeletePass))); }

void cRoutersDialog::StoreWorkParams()
{
  if (currentJob)
    currentJob->SetPasses(workParams);
}

// Copies or deletes the pass of the current tab. Its index is the first number in the tab label
// plus 3: a label with 2 means index 5, one without digits index 3. Index 3 can be copied but not
// deleted.
void cRoutersDialog::ChangePasses(bool add)
{
  if (add && !AcceptItems(true))
    return;
  if (pages == nullptr || pages->currentWidget() == nullptr)
    return;
  const QRegularExpressionMatch digits = QRegularExpression(QStringLiteral("\\d+")).match(pages->tabText(pages->currentIndex()));
  const int k = digits.hasMatch() ? digits.captured(0).toInt() : 0;
  const int e = k + 3;
  // The pages point into the working copy, which is about to change.
  DestroyPages();
  if (add) {
    for (size_t i = 0; i < workParams.size(); ++i)
      if (workParams[i].index == e) {
        InsertPassCopy(workParams, i, workParams[i]);
        ++currentTab;
        break;
      }
  } else if (e > 3) {
    for (size_t i = 0; i < workParams.size(); ++i)
      if (workParams[i].index == e) {
        // The passes behind the deleted one move down to close the gap: removing 4 from 3, 4, 5, 6
        // leaves 3, 4, 5.
        workParams.erase(workParams.begin() + long(i));
        for (size_t j = i; j < workParams.size(); ++j)
          --workParams[j].index;
        break;
      }
  }
  // The job needs the new list before BuildPages runs, which copies the job's passes back into
  // workParams and would undo the change.
  StoreWorkParams();
  BuildPages();
  if (pages && currentTab >= pages->count())
    currentTab = pages->count() - 1;
  if (pages)
    pages->setCurrentIndex(currentTab);
  emit SetTabLabels();
}

bool cRoutersDialog::event(QEvent* event)
{
  switch (int(event->type())) {
  case kRoutersRebuildPages:
    if (pages)
      RebuildPages();
    return true;
  case kRoutersAddPass:
    ChangePasses(true);
    return true;
  case kRoutersDeletePass:
    ChangePasses(false);
    return true;
  default:
    return cMenuAutoPageOwner::event(event);
  }
}

void cRoutersDialog::timerEvent(QTimerEvent* event)
{
  if (event->timerId() != timerId) {
    cMenuAutoPageOwner::timerEvent(event);
    return;
  }
  if (!busy)
    RefreshJobs();
}

// Polls the jobs and, with autoFinish, ends the dialog once each has completed or failed.
// Otherwise it refreshes the rows while a job is running and leaves closing to the user.
void cRoutersDialog::RefreshJobs()
{
  if (jobs == nullptr)
    return;
  // A failed job has ended as well: waiting for it would keep a run without a user open
  // for ever.
  bool allEnded = true;
  bool anyRunning = false;
  for (cAutoMain* job : *jobs) {
    job->RefreshStatus();
    const int state = job->GetState();
    allEnded = allEnded && (state == arsCompleted || state == arsError);
    anyRunning = anyRunning || state == arsRunning;
  }
  if (autoFinish && allEnded) {
    keepJobFiles = 0;
    const int best = BestVariant(*jobs);
    if (best >= 0) {
      // Selecting the row in the list leads to SetCurrentRow, so the best variant is the current
      // job when the dialog closes.
      list->setCurrentRow(best);
      accept();
    } else if (!jobs->isEmpty()) {
      // Every variant failed: there is nothing to take over.
      reject();
    }
    return;
  }
  if (anyRunning)
    UpdateList();
}
