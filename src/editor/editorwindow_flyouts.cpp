// The board editor's side tool bar: the manufacturing fly-out and the buttons of the
// MCAD product, with the sync state of the board and the outcome of its pushes.
#include "editor/editorwindow.h"

#include "application/kelvoapp.h"
#include "cam_ui/mainwindow.h"
#include "cam_ui/mfgflyout.h"
#include "commands/undo.h"
#include "editor/mfgflyouttransition.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "legacyobserverhelper.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "synchalcyn_ui/halcynerrors.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QResizeEvent>
#include <QSize>
#include <QState>
#include <QStateMachine>
#include <QToolBar>

#include <memory>

namespace EditorFlyOutDetail {

// Any nonzero setting counts as shown, so 2 shows the button just as 1 does, and only 0 hides it.
bool ShowsFlyOut()
{
  return KelvoRc.GetInt(QStringLiteral("Mfg.ShowFlyOut"), 1, false) != 0;
}

bool ShowsHalcyn()
{
  return KelvoRc.GetInt(QStringLiteral("Halcyn.ShowFlyOut"), 1, false) != 0;
}

// What a failed push or status poll tells the user; empty for a cancelled request.
QString HalcynErrorText(std::exception_ptr eptr, bool push)
{
  // Fallback text for a missing exception, an unknown exception type, and a translation failure
  // met while polling.
  const QString other = push ? TR("Error pushing to Halcyn.") : TR("Error retrieving status of push to Halcyn.");
  // Rethrowing a null exception_ptr is undefined behaviour, so an empty one has to leave before
  // the try block.
  if (!eptr)
    return other;
  try {
    std::rethrow_exception(eptr);
  } catch (const cKilnorReplyError& error) {
    // The cases test the network error number, while the general text below prints the HTTP
    // status; the two are separate numbers and must not be mixed up.
    switch (error.GetNetworkError()) {
    case 3:   // host not found
    case 99:  // unclassified network failure
      return push ? TR("Error pushing to Halcyn: No network connection.")
                  : TR("Error retrieving status of push to Halcyn: No network connection.");
    case 5:  // the user or the program cancelled it
      return QString();
    case 204:  // authentication required
      return push ? TR("Error pushing to Halcyn: Not authenticated.")
                  : TR("Error retrieving status of push to Halcyn: Not authenticated.");
    // Only a push has its own text here. A status poll with 499 breaks out of the switch and gets
    // the general text with the HTTP status.
    case 499:  // unclassified server failure: the push did not start in time
      if (push)
        return TR("Initializing push to Halcyn took too long, please try again.");
      break;
    default:
      break;
    }
    const QString text = push ? TR("Error pushing to Halcyn, please try again later.\nHTTP %1: %2")
                              : TR("Error retrieving status of push to Halcyn.\nHTTP %1: %2.");
    // The status fills %1 and the error's own text fills %2, so a push answered with 503 and
    // "Busy" ends in "HTTP 503: Busy". A translation has to keep both markers.
    return text.arg(error.GetHttpStatus()).arg(QString::fromStdString(error.what()));
  } catch (const cTranslationFailedError& error) {
    if (push)
      return TR("Error pushing to Halcyn: %1.").arg(QString::fromStdString(error.what()));
    return other;
  } catch (...) {
    // Whatever the network layer threw, the user learns that it failed.
    return other;
  }
}

void ShowHalcynError(std::exception_ptr eptr, bool push)
{
  // An empty text means a cancelled request, and no error is shown for it.
  const QString text = HalcynErrorText(eptr, push);
  if (!text.isEmpty())
    ShowError(text);
}

} // namespace EditorFlyOutDetail

using namespace EditorFlyOutDetail;

void cEditorWindow::BuildSideToolBar()
{
  // Windows of other kinds get no bar, no fly-out and no state machine, which is why the methods
  // below test m_sideToolBarHost before they touch a button.
  if (GetWindowKind() != wkBoard)
    return;
  m_mfgFlyOut = new cManufacturingFlyOut(this);
  m_sideToolBarHost = new MainWindow(m_canvas);
  QToolBar* bar = m_sideToolBarHost->SideToolBar();
  bar->setParent(m_canvas);
  bar->setGeometry(0, 0, 32, 499);
  bar->setIconSize(QSize(30, 158));
  bar->setObjectName(QStringLiteral("sideToolBar"));
  // Has to come after setParent, because Qt hides a widget when its parent changes.
  bar->setVisible(!Application::IsHostedMode());
  m_canvas->SetRightEdgeCover(bar);
  cDrawWidget* surface = m_canvas->GetSurface();
  // The bar stays at the right edge of the drawing, the fly-out hangs from it.
  connect(surface, &cDrawWidget::DrawWidgetResized, bar, [bar](QResizeEvent* event) {
    // Keeps the bar's right side on the drawing's right side: with a drawing 800 wide and a bar 32
    // wide, x becomes 768. The height stays as it was.
    bar->setGeometry(event->size().width() - bar->width(), 0, bar->width(), bar->height());
  });
  connect(surface, &cDrawWidget::DrawWidgetResized, m_mfgFlyOut, &cManufacturingFlyOut::UpdatePosition);

  // Two states drive the fly-out, starting with hidden. The same button action leads from each
  // state to the other, so a second click closes what the first opened; Accepted and the window
  // event transition lead only to hidden.
  auto* machine = new QStateMachine(bar);
  auto* hidden = new QState(machine);
  auto* shown = new QState(machine);
  machine->setInitialState(hidden);
  QAction* manufacturing = m_sideToolBarHost->ManufacturingAction();
  shown->addTransition(manufacturing, &QAction::triggered, hidden);
  hidden->addTransition(manufacturing, &QAction::triggered, shown);
  shown->addTransition(m_mfgFlyOut, &cManufacturingFlyOut::Accepted, hidden);
  auto* away = new cMfgFlyOutShownHiddenTransition(m_mfgFlyOut, this);
  away->setTargetState(hidden);
  shown->addTransition(away);
  connect(shown, &QState::entered, this, [this]() {
    // Showing refreshes what the fly-out shows of the board.
    m_mfgFlyOut->show();
    m_mfgFlyOut->raise();
    m_mfgFlyOut->UpdatePosition();
    QWidget* top = window();
    // Adds the active flag to the states already set, so a maximized or full screen window stays
    // that way.
    top->setWindowState(top->windowState() | Qt::WindowActive);
    activateWindow();
  });
  connect(hidden, &QState::entered, m_mfgFlyOut, &QWidget::hide);
  // The start takes effect only once control is back in the event loop. Until then isRunning is
  // false, which the event forwarding below and ShowManufacturingFlyOut both check.
  machine->start();
  m_flyOutMachine = machine;

  // The machine sees what the window sees, so that the fly-out can leave when the user
  // turns elsewhere; moves only carry the fly-out along.
  connect(surface, &cDrawWidget::DrawWidgetResized, machine, [machine]() {
    // A machine that is not running refuses posted events, and the drawing can be resized before
    // the start has taken effect.
    if (machine->isRunning())
      machine->postEvent(new QEvent(QEvent::Resize));
  });
  // Only the event type reaches the machine, in a fresh QEvent, because postEvent takes ownership
  // and the original belongs to its sender. Transitions therefore can't read positions, keys or
  // other details from it. Move and MouseMove are held back, so neither can close the fly-out.
  connect(this, &cEditorWindow::WindowEvent, machine, [this, machine](QEvent* event, bool*) {
    switch (event->type()) {
    case QEvent::Move:
      m_mfgFlyOut->UpdatePosition();
      break;
    case QEvent::MouseMove:
      break;
    default:
      if (machine->isRunning())
        machine->postEvent(new QEvent(event->type()));
      break;
    }
  });

  m_settingsConnection = connect(GetSettingsObserver(), &cLegacyObserverHelper::KelvoRcChanged, this,
                                 [this](cSettingsStore*) { UpdateFlyOutVisibility(); });
  // Sets the first visibility of the buttons; later changes come through the settings connection
  // above. The lineage refresh is left alone here, as BindSyncModel starts or stops it once a
  // board is bound.
  manufacturing->setVisible(KelvoRc.GetInt(QStringLiteral("Mfg.ShowFlyOut"), 1) != 0);
  const bool halcyn = KelvoRc.GetInt(QStringLiteral("Halcyn.ShowFlyOut"), 1) != 0;
  m_sideToolBarHost->HalcynSyncAction()->setVisible(halcyn);
  m_sideToolBarHost->HalcynTeamAction()->setVisible(halcyn);
  connect(m_sideToolBarHost->HalcynSyncAction(), &QAction::triggered, this,
          [this]() { slotCommand(QStringLiteral("HALCYNSYNC")); });
  connect(m_sideToolBarHost->HalcynTeamAction(), &QAction::triggered, this,
          [this]() { slotCommand(QStringLiteral("HALCYNTEAM")); });
}

// Runs on every settings change and applies the current values to the buttons. The refresh follows
// the Halcyn setting too, so that it does not go on for hidden buttons.
void cEditorWindow::UpdateFlyOutVisibility()
{
  if (!m_sideToolBarHost)
    return;
  m_sideToolBarHost->ManufacturingAction()->setVisible(ShowsFlyOut());
  const bool halcyn = ShowsHalcyn();
  m_sideToolBarHost->HalcynSyncAction()->setVisible(halcyn);
  m_sideToolBarHost->HalcynTeamAction()->setVisible(halcyn);
  const oDrawing* drawing = GetDrawing();
  if (oBoard* board = drawing ? drawing->GetBoard() : nullptr) {
    if (halcyn)
      board->GetSyncModel()->StartSyncLineageRefresh();
    else
      board->GetSyncModel()->StopSyncLineageRefresh();
  }
}

// Ties the window to the sync model of the given drawing's board. A null drawing, or one without a
// board, just releases the previous model.
void cEditorWindow::BindSyncModel(oDrawing* drawing)
{
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  oHalcynSyncModel* model = board ? board->GetSyncModel() : nullptr;
  // The board shown before no longer reports here.
  if (m_syncModel && m_syncModel != model) {
    // Both directions are cut: the old model's signals to this window, and the undo handler's
    // signal to the old model. This needs the old pointer, so it must precede the assignment
    // below.
    disconnect(m_syncModel, nullptr, this, nullptr);
    disconnect(&m_canvas->GetUndoHandler(), nullptr, m_syncModel, nullptr);
  }
  m_syncModel = model;
  if (!model)
    return;
  // Binding the same model again skips the disconnect above. UniqueConnection then keeps the
  // signals single; without it, one finished push would show its message twice.
  connect(model, &oHalcynSyncModel::SyncStateChanged, this, &cEditorWindow::HalcynSyncStateChanged,
          Qt::UniqueConnection);
  connect(model, &oHalcynSyncModel::PushToHalcynError, this, &cEditorWindow::HalcynPushToHalcynError,
          Qt::UniqueConnection);
  connect(model, &oHalcynSyncModel::PushToHalcynFinished, this, &cEditorWindow::HalcynPushToHalcynFinished,
          Qt::UniqueConnection);
  connect(model, &oHalcynSyncModel::PollPushStatusError, this, &cEditorWindow::HalcynPollPushStatusError,
          Qt::UniqueConnection);
  // Changes in the undo handler's state reach the model directly, without passing through this
  // window.
  connect(&m_canvas->GetUndoHandler(), &cUndoHandler::StateChanged, model, &oHalcynSyncModel::DataChangeStateChanged,
          Qt::UniqueConnection);
  if (KelvoRc.GetInt(QStringLiteral("Halcyn.ShowFlyOut"), 1) != 0)
    model->StartSyncLineageRefresh();
  else
    model->StopSyncLineageRefresh();
}

void cEditorWindow::ShowManufacturingFlyOut()
{
  if (!m_sideToolBarHost)
    return;
  QAction* action = m_sideToolBarHost->ManufacturingAction();
  // Triggering the action takes the same path as a click on the button, so the machine's state
  // stays in step with what is visible.
  if (m_flyOutMachine->isRunning()) {
    action->trigger();
    return;
  }
  // A script run right after the window was made gets here before the machine has
  // started; the click waits for it.
  auto started = std::make_shared<QMetaObject::Connection>();
  *started = connect(m_flyOutMachine, &QStateMachine::started, action, [action, started]() {
    // Makes this a single click; otherwise each later start of the machine would trigger the
    // action again.
    QObject::disconnect(*started);
    action->trigger();
  });
}

// Picks one icon and tip in a fixed order: error, pull, push, up to date, unknown. If both push
// and pull are out of sync, the tip is "Pull required".
void cEditorWindow::HalcynSyncStateChanged(oHalcynSyncModel::eActionRequired PushState,
                                           oHalcynSyncModel::eActionRequired PullState, bool SyncLineageError)
{
  if (!m_sideToolBarHost)
    return;
  // A pending push job counts as push needed even when PushState is UpToDate, provided there is no
  // lineage error and no pull is due.
  const bool pushJob = m_syncModel && m_syncModel->IsPushJobPending();
  QString icon = QStringLiteral(":/flyouts/icons/HalcynSyncUpToDate.svg");
  QString tip;
  if (SyncLineageError) {
    tip = TR("Problem retrieving sync status");
  } else if (PullState == oHalcynSyncModel::OutOfSync) {
    icon = QStringLiteral(":/flyouts/icons/HalcynSyncPullNeeded.svg");
    tip = TR("Pull required");
  } else if (PushState == oHalcynSyncModel::OutOfSync || PushState == oHalcynSyncModel::PushFailed ||
             pushJob) {
    icon = QStringLiteral(":/flyouts/icons/HalcynSyncPushNeeded.svg");
    tip = TR("Push required");
  } else if (PushState == oHalcynSyncModel::UpToDate && PullState == oHalcynSyncModel::UpToDate) {
    // Both directions must be up to date for this; one alone, with the other in a state not
    // handled above, ends in the unknown tip.
    tip = TR("No syncing required");
  } else {
    tip = TR("Sync status unknown");
  }
  QAction* action = m_sideToolBarHost->HalcynSyncAction();
  action->setIcon(QIcon(icon));
  action->setToolTip(tip);
}

void cEditorWindow::HalcynPushToHalcynFinished()
{
  ShowMessage(mbOk, TR("Your KELVO board has been successfully pushed to Halcyn."));
}

void cEditorWindow::HalcynPollPushStatusError(std::exception_ptr eptr)
{
  // False selects the wording for status polls; a cancelled poll stays silent.
  ShowHalcynError(eptr, false);
}

void cEditorWindow::HalcynPushToHalcynError(std::exception_ptr eptr)
{
  ShowHalcynError(eptr, true);
}

// Only emits the command text; the work is done by whatever is connected to RunCommand.
void cEditorWindow::slotCamProcessor()
{
  emit RunCommand(QStringLiteral("MANUFACTURING CAM"));
}

void cEditorWindow::slotDirectCamProcessor()
{
  emit RunCommand(QStringLiteral("MANUFACTURING EXPORT"));
}
