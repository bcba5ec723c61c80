#include "UI/SchDesignManager/schdesignmanagersectionview.h"

#include "UI/BrdDesignManager/designmanagersectionview.h"
#include "UI/SchDesignManager/schdesignmanagertreeview.h"
#include "UI/kelvobasemodel.h"
#include "controls/iconset.h"
#include "dialogs/widgets/contextmenuheaderview.h"
#include "dialogs/widgets/multicolumnfilterproxymodel.h"
#include "dialogs/widgets/searchwidget.h"
#include "dialogs/widgets/userrole.h"
#include "kelvoassert.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace Ui {

class SchDesignManagerSectionView : public DesignManagerSectionHead {
public:
  QHBoxLayout* horizontalLayout_2;
  SearchWidget* filterWidget;
  QToolButton* sectionActions;
  QHBoxLayout* horizontalLayout_3;
  QPushButton* dmsvMoreButton;
  SchDesignManagerTreeView* DataView;

  void setupUi(QWidget* form)
  {
    SetupHead(form, QStringLiteral("SchDesignManagerSectionView"), 218);
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setContentsMargins(-1, -1, 0, -1);
    filterWidget = new SearchWidget(widget);
    filterWidget->setObjectName(QStringLiteral("filterWidget"));
    filterWidget->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum));
    filterWidget->setMinimumWidth(100);
    horizontalLayout_2->addWidget(filterWidget);
    horizontalLayout_2->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    sectionActions = new QToolButton(widget);
    sectionActions->setObjectName(QStringLiteral("sectionActions"));
    sectionActions->setPopupMode(QToolButton::InstantPopup);
    sectionActions->setAutoRaise(true);
    sectionActions->setArrowType(Qt::NoArrow);
    // The menu indicator would stand for the arrow the button does not have.
    sectionActions->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    horizontalLayout_2->addWidget(sectionActions);
    horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setContentsMargins(0, -1, -1, -1);
    dmsvMoreButton = new QPushButton(widget);
    dmsvMoreButton->setObjectName(QStringLiteral("dmsvMoreButton"));
    dmsvMoreButton->setFixedSize(25, 25);
    dmsvMoreButton->setEnabled(false);
    horizontalLayout_3->addWidget(dmsvMoreButton);
    horizontalLayout_2->addLayout(horizontalLayout_3);
    VLayout->addLayout(horizontalLayout_2);
    verticalLayout_3->addLayout(VLayout);
    DataView = new SchDesignManagerTreeView(widget);
    DataView->setObjectName(QStringLiteral("DataView"));
    DataView->setMinimumSize(QSize(300, 50));
    DataView->setFrameShape(QFrame::NoFrame);
    DataView->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    DataView->setAlternatingRowColors(true);
    DataView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DataView->setUniformRowHeights(true);
    DataView->header()->setStretchLastSection(false);
    DataView->header()->setDefaultAlignment(Qt::AlignCenter);
    verticalLayout_3->addWidget(DataView);
    verticalLayout->addWidget(widget);
    retranslateUi(form);
  }

  void retranslateUi(QWidget* form)
  {
    const auto tr = [](const char* text) {
      return QCoreApplication::translate("SchDesignManagerSectionView", text);
    };
    form->setWindowTitle(tr("Form"));
    title->setText(tr("Nets"));
    statusMessage->setText(tr("Status"));
    dmsvMoreButton->setText(QString());
  }
};

}  // namespace Ui

SchDesignManagerSectionView::SchDesignManagerSectionView(QWidget* parent)
    : QWidget(parent), form(new Ui::SchDesignManagerSectionView)
{
  form->setupUi(this);
  form->sectionActions->setIcon(SvgIcons::ColumnMenu);
  form->dmsvMoreButton->setIcon(SvgIcons::MoreMenu);
  UpdateStatusMessage();

  optionsMenu = new QMenu(form->sectionActions);
  optionsMenu->addAction(tr("Select all"), form->DataView, &QTreeView::selectAll);
  optionsMenu->addAction(tr("Select none"), form->DataView, &QTreeView::clearSelection);
  form->sectionActions->setMenu(optionsMenu);
  connect(optionsMenu, &QMenu::aboutToShow, this, &SchDesignManagerSectionView::OnMenuAboutToShow);
  moreMenu = new QMenu(form->dmsvMoreButton);

  connect(form->filterWidget, &SearchWidget::FilterChanged, this, &SchDesignManagerSectionView::FilterChanged);
  connect(form->filterWidget, &SearchWidget::FilterChanged, this,
          qOverload<>(&SchDesignManagerSectionView::UpdateStatusMessage));
  connect(form->filterWidget, &SearchWidget::FilterColumnChanged, this,
          &SchDesignManagerSectionView::FilterColumnChanged);
}

SchDesignManagerSectionView::~SchDesignManagerSectionView()
{
  // The tree goes with the widgets; it must not look at the proxies on its way.
  form->DataView->setModel(nullptr);
  delete form;
}

SchDesignManagerTreeView* SchDesignManagerSectionView::GetTreeView() const
{
  return form->DataView;
}

ContextMenuTreeView::Menu* SchDesignManagerSectionView::GetContextMenu() const
{
  return form->DataView->GetMenu();
}

QString SchDesignManagerSectionView::Title() const
{
  return form->title->text();
}

void SchDesignManagerSectionView::SetTitle(const QString& Title)
{
  form->title->setText(Title);
}

void SchDesignManagerSectionView::SetStatusMessage(const QString& Message)
{
  form->statusMessage->setText(Message);
}

void SchDesignManagerSectionView::SetModel(QAbstractItemModel* model, bool useTypeFilter)
{
  DropProxyModel(columnFilterProxy);
  DropProxyModel(typeFilterProxy);
  if (rawModel)
    disconnect(rawModel, nullptr, this, nullptr);
  if (QItemSelectionModel* selection = form->DataView->selectionModel())
    disconnect(selection, nullptr, this, nullptr);
  QItemSelectionModel* oldSelection = form->DataView->selectionModel();
  rawModel = nullptr;
  typeFilterProxy = nullptr;
  columnFilterProxy = nullptr;
  selected = shown = total = 0;
  form->filterWidget->ClearFilterColumns();

  if (model) {
    rawModel = model;
    columnFilterProxy = new MultiColumnFilterProxyModel(this);
    if (useTypeFilter) {
      typeFilterProxy = new ObjectTypeFilterProxyModel(this);
      typeFilterProxy->setSourceModel(model);
      columnFilterProxy->setSourceModel(typeFilterProxy);
    } else {
      columnFilterProxy->setSourceModel(model);
    }
    for (int column = 0; column < model->columnCount(); ++column) {
      const QVariant role = model->headerData(column, Qt::Horizontal, UserRole::SortRole);
      bool converted = false;
      role.toInt(&converted);
      const bool searched = role.isValid() && converted;
      if (searched)
        form->filterWidget->AddFilterColumn(column, true,
                                            model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
      columnFilterProxy->FilterSetColumnEnabled(column, searched);
    }
    form->DataView->setModel(columnFilterProxy);
    form->DataView->header()->setSectionsMovable(true);
    connect(form->DataView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SchDesignManagerSectionView::ViewSelectionChanged);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
      connect(columnFilterProxy, signal, this, &SchDesignManagerSectionView::OnProxyModelRowCountChanged);
      connect(model, signal, this, &SchDesignManagerSectionView::OnRawModelRowCountChanged);
    }
    connect(columnFilterProxy, &QAbstractItemModel::modelReset, this,
            &SchDesignManagerSectionView::OnProxyModelRowCountChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &SchDesignManagerSectionView::OnRawModelRowCountChanged);
    connect(form->filterWidget, &SearchWidget::FilterColumnChanged, columnFilterProxy,
            &MultiColumnFilterProxyModel::FilterSetColumnEnabled);
    total = model->rowCount();
    shown = columnFilterProxy->rowCount();
    selected = CountSelectedRows();
    QTimer::singleShot(0, this, &SchDesignManagerSectionView::ResizeColumnsIfPending);
    QTimer::singleShot(1000, this, [this]() { form->DataView->setSortingEnabled(true); });
  } else {
    // The tree must not keep the proxy that is about to go.
    form->DataView->setModel(nullptr);
  }
  // The tree made a selection model of its own for the new model.
  if (oldSelection && oldSelection != form->DataView->selectionModel())
    oldSelection->deleteLater();
  UpdateStatusMessage();
  FilterChanged(form->filterWidget->FilterRegExp());
}

int SchDesignManagerSectionView::CountSelectedRows() const
{
  const QItemSelectionModel* selection = form->DataView->selectionModel();
  return selection && selection->model() ? selection->selectedRows(0).size() : 0;
}

QAction* SchDesignManagerSectionView::AddMoreAction(const QString& text, const QObject* receiver, const char* slot)
{
  return moreMenu->addAction(text, receiver, slot);
}

void SchDesignManagerSectionView::AddMoreMenu(QMenu* menu)
{
  moreMenu->addMenu(menu);
}

void SchDesignManagerSectionView::ClearMoreMenu()
{
  moreMenu->clear();
}

void SchDesignManagerSectionView::UpdateMoreButton()
{
  const bool any = !moreMenu->actions().isEmpty();
  form->dmsvMoreButton->setEnabled(any);
  form->dmsvMoreButton->setMenu(any ? moreMenu : nullptr);
}

void SchDesignManagerSectionView::AddOptionsAction(const QString& text, const QObject* receiver, const char* slot)
{
  optionsMenu->addAction(text, receiver, slot);
}

void SchDesignManagerSectionView::AddExpandCollapseActions()
{
  optionsMenu->addAction(tr("Expand all"), form->DataView, &QTreeView::expandAll);
  optionsMenu->addAction(tr("Collapse all"), form->DataView, &QTreeView::collapseAll);
}

void SchDesignManagerSectionView::ResizeColumnsIfPending()
{
  if (!sizeToContentsPending || !isVisible() || shown <= 0)
    return;
  auto* header = qobject_cast<ContextMenuHeaderView*>(form->DataView->header());
  if (!header)
    return;
  QTimer::singleShot(0, header, &ContextMenuHeaderView::ResizeAllSectionsToContentsToViewport);
  sizeToContentsPending = false;
}

void SchDesignManagerSectionView::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  ResizeColumnsIfPending();
}

void SchDesignManagerSectionView::EmitSelectionChanged()
{
  emit CurrentChanged(form->DataView->selectionModel());
}

void SchDesignManagerSectionView::ViewSelectionChanged(const QItemSelection&, const QItemSelection&)
{
  auto* selection = qobject_cast<QItemSelectionModel*>(sender());
  if (!selection)
    selection = form->DataView->selectionModel();
  emit CurrentChanged(selection);
  selected = selection && selection->model() ? selection->selectedRows(0).size() : 0;
  UpdateStatusMessage();
}

void SchDesignManagerSectionView::OnProxyModelRowCountChanged()
{
  shown = columnFilterProxy ? columnFilterProxy->rowCount() : 0;
  UpdateStatusMessage();
  ResizeColumnsIfPending();
}

void SchDesignManagerSectionView::OnRawModelRowCountChanged()
{
  total = rawModel ? rawModel->rowCount() : 0;
  UpdateStatusMessage();
}

void SchDesignManagerSectionView::ClearSearch()
{
  form->filterWidget->Clear();
}

void SchDesignManagerSectionView::OnParameterChanged()
{
  if (auto* listing = qobject_cast<KelvoBaseModelClass*>(rawModel))
    listing->UpdateHeaders();
}

void SchDesignManagerSectionView::SetVisibleTypes(const std::unordered_set<eObjectType>& Types)
{
  if (!typeFilterProxy)
    return;
  typeFilterProxy->SetVisibleTypes(Types);
  emit VisibleTypesChanged(Types);
}

void SchDesignManagerSectionView::SetHiddenTypes(const std::unordered_set<eObjectType>& Types)
{
  const auto* listing = qobject_cast<const KelvoBaseModelClass*>(rawModel);
  if (!listing)
    return;
  ObjectTypeSet visible = listing->ShownTypes();
  for (eObjectType type : Types)
    visible.erase(type);
  SetVisibleTypes(visible);
}

void SchDesignManagerSectionView::SizeToContentsOnNextLoad()
{
  sizeToContentsPending = true;
}

void SchDesignManagerSectionView::SelectFirstRow()
{
  QItemSelectionModel* selection = form->DataView->selectionModel();
  if (!selection || !selection->model())
    return;
  const QModelIndex first = selection->model()->index(0, 0);
  if (first.isValid())
    selection->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void SchDesignManagerSectionView::FilterChanged(const QRegExp& RegExp)
{
  if (columnFilterProxy)
    columnFilterProxy->setFilterRegExp(RegExp);
}

void SchDesignManagerSectionView::SetStatusMessage(int Selected, int TotalFiltered, int Total)
{
  form->statusMessage->setText(
      TR("%1 of %2 shown (%3 selected)")
          .arg(TotalFiltered)
          .arg(Total)
          .arg(Selected));
}

void SchDesignManagerSectionView::UpdateStatusMessage()
{
  SetStatusMessage(selected, shown, total);
}

void SchDesignManagerSectionView::RemoveViewMenu()
{
  if (!viewMenu)
    return;
  optionsMenu->removeAction(viewMenu->menuAction());
  viewMenu->deleteLater();
  viewMenu = nullptr;
}

void SchDesignManagerSectionView::BuildViewMenu()
{
  auto* header = qobject_cast<ContextMenuHeaderView*>(form->DataView->header());
  if (!header)
    return;
  viewMenu = new QMenu(tr("View"), optionsMenu);
  header->AddResizeActions(viewMenu);
  viewMenu->addSeparator();
  header->AddVisibilityActions(viewMenu);
  optionsMenu->addMenu(viewMenu);
}

void SchDesignManagerSectionView::OnMenuAboutToShow()
{
  RemoveViewMenu();
  BuildViewMenu();
}
