/*
 * Shows what will be pushed, takes the description and carries a push from the click to its end.
 * PushClicked checks the board, puts the first progress page on show and then makes one of three
 * calls to the model, chosen by the window's push target. After that the model's signals move the
 * window: a started push goes to the second progress page, a finished one to the main page, a
 * failed one back to the push page. The component list is a snapshot, so Prepare has to run before
 * each showing. Both progress pages share one way to cancel.
 */
#include "synchalcyn_ui/syncpushpages.h"

#include "controls/iconset.h"
#include "kelvoassert.h"
#include "synchalcyn_ui/kilnornode.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_list.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "synchalcyn_ui/halcynmodels.h"
#include "synchalcyn_ui/halcynwindows.h"
#include "synchalcyn_ui/syncwindowpages.h"
#include "u_ctrl/commandtext.h"
#include "webapi/contentserver.h"

#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace SyncPushPages {

// Both progress pages' Cancel: the push stops and the user goes to the main page.
void ConnectPushCancel(QPushButton* cancel, oHalcynSyncModel* model, cSyncHalcynWindow* window)
{
  // The main page is asked for last, so it has the final word over a page change that the
  // cancelled push may cause during the call.
  QObject::connect(cancel, &QPushButton::clicked, cancel, [model, window] {
    if (model)
      model->CancelPush();
    if (window)
      window->ShowMainPage();
  });
}

} // namespace SyncPushPages

using SyncPushPages::ConnectPushCancel;

// Reads the rows once. Without a model, a drawing or a board the list stays empty but keeps its
// three column titles.
cComponentListModel::cComponentListModel(oHalcynSyncModel* model, QObject* parent)
  : QAbstractTableModel(parent), model(model)
{
  const oDrawing* drawing = model ? model->GetOwnerDrawing() : nullptr;
  const oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board)
    return;
  ForEachObject(board->GetElements(), [this](oAny* object) {
    // Gives null for an object that is not an element; such objects get no row.
    const oElement* element = object->ToElement();
    if (!element)
      return;
    tRow row;
    row.name = element->GetName();
    if (const oPackage* package = element->GetPackage())
      row.footprint = package->GetName();
    const oPackage3d* package3d = element->GetPackage3d();
    const QString type = package3d ? package3d->GetType() : QString();
    // True with an asset reference or with one of the two package types. An element without a 3D
    // package object has a blank type, which is not the word "empty", so for it only the asset
    // reference counts. A package of type "model" passes without a reference.
    row.has3dPackage = !GetAssetRefPrimaryText(element).isEmpty() || type == QLatin1String("empty") ||
                       type == QLatin1String("model");
    rows.append(row);
  });
}

int cComponentListModel::rowCount(const QModelIndex& parent) const
{
  // A tree view also asks for the children of each row. The answer has to be 0 there, or the whole
  // list would appear again below every row.
  return parent.isValid() ? 0 : rows.size();
}

int cComponentListModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : int(ColumnCount);
}

QVariant cComponentListModel::data(const QModelIndex& index, int role) const
{
  // The upper bounds are checked here because rows.at() must not be called with a row past the
  // end.
  if (!index.isValid() || index.row() >= rows.size() || index.column() >= ColumnCount)
    return QVariant();
  const tRow& row = rows.at(index.row());
  if (role == Qt::DisplayRole) {
    if (index.column() == NameColumn)
      return row.name;
    if (index.column() == FootprintColumn)
      return row.footprint;
    // The 3D package column has no text; its state shows only as the icon below.
    return QString();
  }
  // Only this column has an icon: "Ok" if has3dPackage is set, otherwise "Warning".
  if (role == Qt::DecorationRole && index.column() == Package3dColumn)
    return GetSvgIcon(row.has3dPackage ? QStringLiteral("Ok") : QStringLiteral("Warning"));
  return QVariant();
}

QVariant cComponentListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QVariant();
  switch (section) {
  case NameColumn:
    return TR("Name");
  case FootprintColumn:
    return TR("Footprint");
  case Package3dColumn:
    return TR("3D Package");
  default:
    return QVariant();
  }
}

cPushToHalcynWidget::cPushToHalcynWidget(oHalcynSyncModel* model, QWidget* parent) : QWidget(parent), model(model)
{
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewSyncPageTitle(TR("Push to Halcyn"), this));
  componentView = new QTreeView(this);
  componentView->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The list is only for looking at: what is pushed does not depend on any row picked here.
  componentView->setSelectionMode(QAbstractItemView::NoSelection);
  // No row has children, so the space for the expand arrows is dropped.
  componentView->setRootIsDecorated(false);
  layout->addWidget(componentView);
  auto* comment = new QLabel(TR("Version Description"), this);
  comment->setObjectName(QStringLiteral("VersionCommentLabel"));
  layout->addWidget(comment);
  descriptionEdit = new QPlainTextEdit(this);
  descriptionEdit->setPlaceholderText(TR("Type a description of your changes here."));
  layout->addWidget(descriptionEdit);
  auto* cancel = new QPushButton(TR("Cancel"), this);
  cancel->setAutoDefault(false);
  pushButton = new QPushButton(TR("Push"), this);
  auto* push = pushButton;
  push->setDefault(true);
  layout->addLayout(NewSyncButtonRow(cancel, push));

  auto* window = qobject_cast<cSyncHalcynWindow*>(parent);
  if (window)
    connect(cancel, &QPushButton::clicked, window, &cSyncHalcynWindow::ShowMainPage);
  // Connected even without a window, since PushClicked checks for the window and the model itself.
  connect(push, &QPushButton::clicked, this, &cPushToHalcynWidget::PushClicked);
  if (!model)
    return;
  connect(model, &oHalcynSyncModel::PushToHalcynFinished, this, [window] {
    SendSyncWindowEvent(QStringLiteral("pushed_to_halcyn"));
    if (window)
      window->ShowMainPage();
  });
  connect(model, &oHalcynSyncModel::PushToHalcynError, this, &cPushToHalcynWidget::PushToHalcynError);
  // A failed status poll leads to the main page, unlike a failed push, which returns to the push
  // page.
  if (window)
    connect(model, &oHalcynSyncModel::PollPushStatusError, window, &cSyncHalcynWindow::ShowMainPage);
}

void cPushToHalcynWidget::Prepare()
{
  // The window holds one default button for all its pages: the page on show takes it.
  pushButton->setDefault(true);
  descriptionEdit->clear();
  auto* fresh = new cComponentListModel(model, this);
  // The view gets the new list before the old one is deleted, so it never holds a deleted model.
  // On the first call the old pointer is null and the delete does nothing.
  componentView->setModel(fresh);
  delete components;
  components = fresh;
  // Widths are fitted after setModel because they are measured on the new rows. The 3D package
  // column keeps its width.
  componentView->resizeColumnToContents(cComponentListModel::NameColumn);
  componentView->resizeColumnToContents(cComponentListModel::FootprintColumn);
}

void cPushToHalcynWidget::PushClicked()
{
  auto* window = qobject_cast<cSyncHalcynWindow*>(parent());
  if (!model || !window)
    return;
  const QString description = descriptionEdit->toPlainText();
  // May be null: each cast below then gives null too, and the push takes the last branch.
  cKilnorNode* target = window->GetPushTarget();
  // Checked before any page changes, so that a refused board never shows progress.
  try {
    model->CheckBoardOutline();
  } catch (const std::exception& error) {
    RefusePush(error);
    return;
  }
  // The progress page comes first: a push that ends at once moves on from there.
  window->ShowPushInitProgressPage();
  try {
    // A folder gets a new design. An item that is not a PCB3D document ends the push without an
    // upload. Every other target, null included, goes to PushToHalcyn, which takes no target from
    // here.
    const auto* item = qobject_cast<cKilnorItem*>(target);
    if (auto* folder = qobject_cast<cKilnorFolder*>(target))
      model->PushNewDesign(folder, description);
    else if (item && !item->IsPcb3dDoc())
      model->EndPushWithoutUpload();
    else
      model->PushToHalcyn(description);
  } catch (const std::exception& error) {
    // By now the progress page has been asked for; RefusePush takes the window on to the main
    // page, so it does not stay there.
    RefusePush(error);
  }
}

// Serves both catches in PushClicked, before and after the change to the progress page. The main
// page is therefore always asked for, whichever page is on show.
void cPushToHalcynWidget::RefusePush(const std::exception& error)
{
  SendSyncWindowEvent(QStringLiteral("error_push_to_halcyn"));
  ShowError(TR("Error pushing to Halcyn: %1").arg(QString::fromUtf8(error.what())));
  if (auto* window = qobject_cast<cSyncHalcynWindow*>(parent()))
    window->ShowMainPage();
}

void cPushToHalcynWidget::PushToHalcynError(std::exception_ptr eptr)
{
  // An upload the user cancelled ends as an aborted request; the user has left for
  // the main page and stays there.
  try {
    // Rethrowing is how the type inside the pointer is found. Only a reply error with code 5 ends
    // the handler; other reply errors and everything caught by the last catch go on to the push
    // page. No message is shown here.
    std::rethrow_exception(eptr);
  } catch (const cKilnorReplyError& error) {
    if (error.GetNetworkError() == 5)
      return;
  } catch (...) {
  }
  if (auto* window = qobject_cast<cSyncHalcynWindow*>(parent()))
    window->ShowPushPage(nullptr, true);
}

cPushInitProgressWidget::cPushInitProgressWidget(oHalcynSyncModel* model, QWidget* parent)
  : QWidget(parent), model(model)
{
  QVBoxLayout* layout = NewSyncBusyLayout(this, TR("Push to Halcyn"), TR("Initializing push to Halcyn..."));
  auto* cancel = new QPushButton(TR("Cancel"), this);
  layout->addWidget(cancel, 0, Qt::AlignLeft);
  auto* window = qobject_cast<cSyncHalcynWindow*>(parent);
  ConnectPushCancel(cancel, model, window);
  // The window itself receives the signal, so a started push brings up the second progress page
  // whichever page is on show.
  if (model && window)
    connect(model, &oHalcynSyncModel::PushToHalcynStarted, window, &cSyncHalcynWindow::ShowPushProgressPage);
}

cPushProgressWidget::cPushProgressWidget(oHalcynSyncModel* model, QWidget* parent) : QWidget(parent), model(model)
{
  QVBoxLayout* layout = NewSyncBusyLayout(this, TR("Push to Halcyn"), TR("Pushing Kelvo design to Halcyn..."));
  // Above the buttons, after the busy section's closing stretch.
  auto* note = new QLabel(
      TR("Pushing to Halcyn may take several minutes.\nYou may hide this window while the push is in progress."), this);
  note->setObjectName(QStringLiteral("HalcynLabel"));
  // The index count() - 1 puts the note before the item that is last at this moment: with 4 items
  // it takes index 3 and the last one moves to 4. The button row is added later and so ends up
  // below both.
  layout->insertWidget(layout->count() - 1, note);
  auto* cancel = new QPushButton(TR("Cancel"), this);
  auto* hide = new QPushButton(TR("Hide"), this);
  layout->addLayout(NewSyncButtonRow(cancel, hide));
  auto* window = qobject_cast<cSyncHalcynWindow*>(parent);
  ConnectPushCancel(cancel, model, window);
  // The push goes on in the board's model, which outlives the window.
  connect(hide, &QPushButton::clicked, this, [window] {
    if (!window)
      return;
    // The page is changed before closing, so the window is left on its main page and not on the
    // progress page.
    window->ShowMainPage();
    window->close();
  });
}
