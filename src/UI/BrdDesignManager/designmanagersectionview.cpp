#include "UI/BrdDesignManager/designmanagersectionview.h"

#include "UI/BrdDesignManager/designmanagertreeview.h"
#include "controls/iconset.h"
#include "dialogs/widgets/contextmenuheaderview.h"
#include "dialogs/widgets/multicolumnfilterproxymodel.h"
#include "dialogs/widgets/searchwidget.h"
#include "dialogs/widgets/userrole.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

QString UngroupedRowText()
{
  return QStringLiteral("[Ungrouped]");
}

namespace Ui {

void DesignManagerSectionHead::SetupHead(QWidget* form, const QString& name, int height)
{
  if (form->objectName().isEmpty())
    form->setObjectName(name);
  form->resize(300, height);
  form->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
  verticalLayout = new QVBoxLayout(form);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  widget = new QFrame(form);
  widget->setObjectName(QStringLiteral("widget"));
  widget->setMaximumSize(QSize(16777215, 16777215));
  widget->setFrameShape(QFrame::NoFrame);
  widget->setFrameShadow(QFrame::Plain);
  widget->setLineWidth(0);
  verticalLayout_3 = new QVBoxLayout(widget);
  verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
  verticalLayout_3->setSpacing(6);
  verticalLayout_3->setContentsMargins(0, 0, 0, 0);
  VLayout = new QVBoxLayout();
  VLayout->setObjectName(QStringLiteral("VLayout"));
  VLayout->setSpacing(0);
  // -1: the style's margin.
  VLayout->setContentsMargins(-1, 6, -1, -1);
  widget_2 = new QWidget(widget);
  widget_2->setObjectName(QStringLiteral("widget_2"));
  horizontalLayout = new QHBoxLayout(widget_2);
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setSpacing(6);
  horizontalLayout->setContentsMargins(0, 0, 0, 5);
  title = new QLabel(widget_2);
  title->setObjectName(QStringLiteral("title"));
  horizontalLayout->addWidget(title);
  line = new QFrame(widget_2);
  line->setObjectName(QStringLiteral("line"));
  line->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  horizontalLayout->addWidget(line);
  statusMessage = new QLabel(widget_2);
  statusMessage->setObjectName(QStringLiteral("statusMessage"));
  statusMessage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  statusMessage->setMargin(0);
  horizontalLayout->addWidget(statusMessage);
  VLayout->addWidget(widget_2);
}

class DesignManagerSectionView : public DesignManagerSectionHead {
public:
  QHBoxLayout* horizontalLayout_2;
  SearchWidget* filterWidget;
  QToolButton* sectionActions;
  DesignManagerTreeView* DataView;

  void setupUi(QWidget* form)
  {
    SetupHead(form, QStringLiteral("DesignManagerSectionView"), 204);
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setContentsMargins(-1, -1, 9, -1);
    filterWidget = new SearchWidget(widget);
    filterWidget->setObjectName(QStringLiteral("filterWidget"));
    filterWidget->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum));
    horizontalLayout_2->addWidget(filterWidget);
    horizontalLayout_2->addItem(new QSpacerItem(9, 0, QSizePolicy::Maximum, QSizePolicy::Minimum));
    sectionActions = new QToolButton(widget);
    sectionActions->setObjectName(QStringLiteral("sectionActions"));
    sectionActions->setPopupMode(QToolButton::InstantPopup);
    sectionActions->setAutoRaise(true);
    sectionActions->setArrowType(Qt::NoArrow);
    // The menu indicator would stand for the arrow the button does not have.
    sectionActions->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    horizontalLayout_2->addWidget(sectionActions);
    VLayout->addLayout(horizontalLayout_2);
    verticalLayout_3->addLayout(VLayout);
    DataView = new DesignManagerTreeView(widget);
    DataView->setObjectName(QStringLiteral("DataView"));
    DataView->setMinimumSize(QSize(300, 0));
    DataView->setFrameShape(QFrame::NoFrame);
    DataView->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    DataView->setAlternatingRowColors(true);
    DataView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DataView->setUniformRowHeights(true);
    DataView->header()->setStretchLastSection(false);
    verticalLayout_3->addWidget(DataView);
    verticalLayout->addWidget(widget);
    retranslateUi(form);
  }

  void retranslateUi(QWidget* form)
  {
    const auto tr = [](const char* text) { return QCoreApplication::translate("DesignManagerSectionView", text); };
    form->setWindowTitle(tr("Form"));
    title->setText(tr("Nets"));
    statusMessage->setText(tr("Status"));
  }
};

}  // namespace Ui

// ---------------------------------------------------------------------------

ObjectTypeFilterProxyModel::ObjectTypeFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {}

ObjectTypeFilterProxyModel::~ObjectTypeFilterProxyModel() = default;

void ObjectTypeFilterProxyModel::setSourceModel(QAbstractItemModel* model)
{
  if (const auto* listing = qobject_cast<const KelvoBaseModelClass*>(model))
    visibleTypes = listing->ShownTypes();
  QSortFilterProxyModel::setSourceModel(model);
}

void ObjectTypeFilterProxyModel::SetVisibleTypes(const ObjectTypeSet& types)
{
  if (&types != &visibleTypes)
    visibleTypes = types;
  invalidateFilter();
}

bool ObjectTypeFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
  const QVariant value = sourceModel()->index(sourceRow, 0, sourceParent).data(UserRole::AnyObjectRole);
  if (!value.isValid())
    return false;
  const oAny* object = AnyObjectFromVariant(value);
  return object && visibleTypes.count(eObjectType(object->GetTypeId())) != 0;
}

// ---------------------------------------------------------------------------

DesignManagerSectionView::DesignManagerSectionView(QWidget* parent)
    : QWidget(parent), ui(new Ui::DesignManagerSectionView), placeholder(new QStandardItemModel)
{
  ui->setupUi(this);
  ui->sectionActions->setIcon(SvgIcons::MoreMenu);
  connect(ui->filterWidget, &SearchWidget::FilterChanged, this, &DesignManagerSectionView::FilterChanged);
  connect(ui->filterWidget, &SearchWidget::FilterChanged, this, &DesignManagerSectionView::UpdateStatusMessage);
  connect(ui->filterWidget, &SearchWidget::FilterColumnChanged, this, &DesignManagerSectionView::FilterColumnChanged);
  ui->DataView->header()->setDefaultAlignment(Qt::AlignCenter);
  ui->DataView->setRootIsDecorated(false);
  UpdateStatusMessage();

  actionsMenu = new QMenu(ui->sectionActions);
  actionsMenu->addAction(tr("Select all"), ui->DataView, &QTreeView::selectAll);
  actionsMenu->addAction(tr("Select none"), ui->DataView, &QTreeView::clearSelection);
  ui->sectionActions->setMenu(actionsMenu);
  connect(actionsMenu, &QMenu::aboutToShow, this, &DesignManagerSectionView::OnMenuAboutToShow);
}

DesignManagerSectionView::~DesignManagerSectionView()
{
  // The tree view goes with the widgets; it must not look at the proxies or the
  // placeholder on its way.
  ui->DataView->setModel(nullptr);
  delete ui;
  delete placeholder;
}

QStringList DesignManagerSectionView::OptionKeys()
{
  return {QStringLiteral("Header"), QStringLiteral("FilterOptions"), QStringLiteral("HiddenTypes")};
}

DesignManagerTreeView* DesignManagerSectionView::TreeView() const
{
  return ui->DataView;
}

ContextMenuTreeView::Menu* DesignManagerSectionView::ContextMenu() const
{
  return ui->DataView->GetMenu();
}

SearchWidget* DesignManagerSectionView::Search() const
{
  return ui->filterWidget;
}

QLabel* DesignManagerSectionView::StatusLabel() const
{
  return ui->statusMessage;
}

QToolButton* DesignManagerSectionView::ActionsButton() const
{
  return ui->sectionActions;
}

QString DesignManagerSectionView::Title() const
{
  return ui->title->text();
}

void DesignManagerSectionView::SetTitle(const QString& text)
{
  ui->title->setText(text);
}

void DesignManagerSectionView::SetStatusMessage(const QString& text)
{
  ui->statusMessage->setText(text);
}

void DesignManagerSectionView::DropModel()
{
  DropProxyModel(searchProxy);
  DropProxyModel(typeFilter);
  if (sourceModel)
    disconnect(sourceModel, nullptr, this, nullptr);
  if (QItemSelectionModel* selection = ui->DataView->selectionModel())
    disconnect(selection, nullptr, this, nullptr);
  searchProxy = nullptr;
  typeFilter = nullptr;
  sourceModel = nullptr;
  sourceColumns.clear();
  rememberedSource = nullptr;
  selectedCount = shownCount = totalCount = 0;
}

namespace {

QStringList SectionHeaderTexts(const QAbstractItemModel* model)
{
  QStringList texts;
  for (int column = 0; column < model->columnCount(); ++column)
    texts << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  return texts;
}

} // namespace

bool DesignManagerSectionView::ShowsColumnsOf(const QAbstractItemModel* model) const
{
  return model && sourceModel == model && searchProxy && SectionHeaderTexts(model) == sourceColumns;
}

void DesignManagerSectionView::SetModel(QAbstractItemModel* model, bool useTypeFilter)
{
  DropModel();
  ui->filterWidget->ClearFilterColumns();
  QItemSelectionModel* oldSelection = ui->DataView->selectionModel();
  if (model) {
    sourceModel = model;
    sourceColumns = SectionHeaderTexts(model);
    searchProxy = new MultiColumnFilterProxyModel(this);
    if (useTypeFilter) {
      typeFilter = new ObjectTypeFilterProxyModel(this);
      typeFilter->setSourceModel(model);
      searchProxy->setSourceModel(typeFilter);
    } else {
      searchProxy->setSourceModel(model);
    }
    for (int column = 0; column < model->columnCount(); ++column) {
      const bool searchable = IsSearchableColumn(column);
      if (searchable)
        ui->filterWidget->AddFilterColumn(column, true,
                                          model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
      searchProxy->FilterSetColumnEnabled(column, searchable);
    }
    ui->DataView->setModel(searchProxy);
    ui->DataView->header()->setSectionsMovable(true);
    connect(ui->DataView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DesignManagerSectionView::ViewSelectionChanged);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
      connect(searchProxy, signal, this, &DesignManagerSectionView::OnProxyModelRowCountChanged);
    connect(searchProxy, &QAbstractItemModel::modelReset, this, &DesignManagerSectionView::OnProxyModelRowCountChanged);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
      connect(model, signal, this, &DesignManagerSectionView::OnRawModelRowCountChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &DesignManagerSectionView::OnRawModelRowCountChanged);
    connect(ui->filterWidget, &SearchWidget::FilterColumnChanged, searchProxy,
            &MultiColumnFilterProxyModel::FilterSetColumnEnabled);
    totalCount = model->rowCount();
    shownCount = searchProxy->rowCount();
    selectedCount = CountSelectedRows();
    QTimer::singleShot(0, this, &DesignManagerSectionView::SizeToContentsIfPending);
    QTimer::singleShot(1000, this, [this]() { ui->DataView->setSortingEnabled(true); });
  } else {
    ui->DataView->setModel(nullptr);
  }
  // The view made a selection model of its own for the new model.
  if (oldSelection && oldSelection != ui->DataView->selectionModel())
    oldSelection->deleteLater();
  UpdateStatusMessage();
  FilterChanged(ui->filterWidget->FilterRegExp());
}

void DesignManagerSectionView::DetachModel()
{
  if (!searchProxy)
    return;
  rememberedSource = searchProxy->sourceModel();
  searchProxy->setSourceModel(placeholder);
}

void DesignManagerSectionView::ReattachModel()
{
  if (!searchProxy || !rememberedSource)
    return;
  searchProxy->setSourceModel(rememberedSource);
  for (int column = 0; column < rememberedSource->columnCount(); ++column)
    searchProxy->FilterSetColumnEnabled(column, IsSearchableColumn(column) && IsColumnBoxChecked(column));
  rememberedSource = nullptr;
}

bool DesignManagerSectionView::IsSearchableColumn(int column) const
{
  if (!sourceModel)
    return false;
  const QVariant role = sourceModel->headerData(column, Qt::Horizontal, UserRole::SortRole);
  bool converted = false;
  role.toInt(&converted);
  return role.isValid() && converted;
}

bool DesignManagerSectionView::IsColumnBoxChecked(int column) const
{
  const QAbstractButton* box = ui->filterWidget->GetPopup()->GetIncludeGroup()->button(column);
  return box && box->isChecked();
}

int DesignManagerSectionView::CountSelectedRows() const
{
  const QItemSelectionModel* selection = ui->DataView->selectionModel();
  return selection && selection->model() ? selection->selectedRows(0).size() : 0;
}

bool DesignManagerSectionView::RestoreOptions(const OptionGetter& get)
{
  bool applied = false;
  const QString header = get(QStringLiteral("Header"), QVariant()).toString();
  if (!header.isEmpty() && ui->DataView->header()->restoreState(QByteArray::fromBase64(header.toLatin1()))) {
    sizingPending = false;
    applied = true;
  }
  const QString filterOptions = get(QStringLiteral("FilterOptions"), QVariant()).toString();
  if (!filterOptions.isEmpty()) {
    SearchWidget::Options options = SearchWidget::OptionNone;
    bool known = true;
    for (const QString& key : filterOptions.split(QLatin1Char('|'))) {
      if (key == QLatin1String("OptionNone"))
        continue;
      if (key == QLatin1String("OptionRegExp"))
        options |= SearchWidget::OptionRegExp;
      else if (key == QLatin1String("OptionWholeWord"))
        options |= SearchWidget::OptionWholeWord;
      else
        known = false;
    }
    if (known) {
      ui->filterWidget->SetOptions(options);
      applied = true;
    }
  }
  if (typeFilter) {
    const QString hidden = get(QStringLiteral("HiddenTypes"), QVariant()).toString();
    if (!hidden.isEmpty()) {
      ObjectTypeSet types;
      for (const QString& name : hidden.split(QLatin1Char('|')))
        types.insert(eObjectType(FindObjectTypeByName(name)));
      SetHiddenTypes(types);
      applied = true;
    }
  }
  return applied;
}

void DesignManagerSectionView::SaveOptions(const OptionSetter& set) const
{
  set(QStringLiteral("Header"), QString::fromLatin1(ui->DataView->header()->saveState().toBase64()));
  const SearchWidget::Options options = ui->filterWidget->GetOptions();
  QStringList keys;
  if (options & SearchWidget::OptionRegExp)
    keys << QStringLiteral("OptionRegExp");
  if (options & SearchWidget::OptionWholeWord)
    keys << QStringLiteral("OptionWholeWord");
  set(QStringLiteral("FilterOptions"), keys.isEmpty() ? QStringLiteral("OptionNone") : keys.join(QLatin1Char('|')));
  if (typeFilter) {
    QStringList names;
    for (eObjectType type : HiddenTypes())
      names << GetObjectTypeName(type);
    set(QStringLiteral("HiddenTypes"), names.isEmpty() ? QStringLiteral("None") : names.join(QLatin1Char('|')));
  }
}

DesignManagerSectionView::ObjectTypeSet DesignManagerSectionView::VisibleTypes() const
{
  return typeFilter ? typeFilter->VisibleTypes() : ObjectTypeSet();
}

DesignManagerSectionView::ObjectTypeSet DesignManagerSectionView::HiddenTypes() const
{
  const auto* listing = qobject_cast<const KelvoBaseModelClass*>(sourceModel);
  if (!listing)
    return ObjectTypeSet();
  ObjectTypeSet hidden = listing->ShownTypes();
  for (eObjectType type : VisibleTypes())
    hidden.erase(type);
  return hidden;
}

void DesignManagerSectionView::SizeToContentsIfPending()
{
  if (!sizingPending || !isVisible() || shownCount <= 0)
    return;
  auto* header = qobject_cast<ContextMenuHeaderView*>(ui->DataView->header());
  if (!header)
    return;
  QTimer::singleShot(0, header, &ContextMenuHeaderView::ResizeAllSectionsToContentsToViewport);
  sizingPending = false;
}

void DesignManagerSectionView::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  SizeToContentsIfPending();
}

void DesignManagerSectionView::EmitSelectionChanged()
{
  emit CurrentChanged(ui->DataView->selectionModel());
}

void DesignManagerSectionView::ViewSelectionChanged(const QItemSelection&, const QItemSelection&)
{
  QItemSelectionModel* selection = ui->DataView->selectionModel();
  emit CurrentChanged(selection);
  selectedCount = CountSelectedRows();
  UpdateStatusMessage();
}

void DesignManagerSectionView::OnProxyModelRowCountChanged()
{
  shownCount = searchProxy ? searchProxy->rowCount() : 0;
  UpdateStatusMessage();
  SizeToContentsIfPending();
}

void DesignManagerSectionView::OnRawModelRowCountChanged()
{
  totalCount = sourceModel ? sourceModel->rowCount() : 0;
  UpdateStatusMessage();
}

void DesignManagerSectionView::ClearSearch()
{
  ui->filterWidget->Clear();
}

void DesignManagerSectionView::OnParameterChanged()
{
  if (auto* listing = qobject_cast<KelvoBaseModelClass*>(sourceModel))
    listing->UpdateHeaders();
}

void DesignManagerSectionView::SetVisibleTypes(const ObjectTypeSet& types)
{
  if (!typeFilter)
    return;
  ui->DataView->clearSelection();
  typeFilter->SetVisibleTypes(types);
  emit VisibleTypesChanged(types);
}

void DesignManagerSectionView::SetHiddenTypes(const ObjectTypeSet& types)
{
  const auto* listing = qobject_cast<const KelvoBaseModelClass*>(sourceModel);
  if (!listing)
    return;
  ObjectTypeSet visible = listing->ShownTypes();
  for (eObjectType type : types)
    visible.erase(type);
  SetVisibleTypes(visible);
}

void DesignManagerSectionView::SizeToContentsOnNextLoad()
{
  sizingPending = true;
}

void DesignManagerSectionView::SelectFirstRow()
{
  QItemSelectionModel* selection = ui->DataView->selectionModel();
  if (!selection || !selection->model())
    return;
  const QModelIndex first = selection->model()->index(0, 0);
  if (first.isValid())
    selection->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DesignManagerSectionView::FilterChanged(const QRegExp& expression)
{
  if (searchProxy)
    searchProxy->setFilterRegExp(expression);
}

void DesignManagerSectionView::SetCountsMessage(int selected, int totalFiltered, int total)
{
  ui->statusMessage->setText(tr("%1 of %2 shown (%3 selected)").arg(totalFiltered).arg(total).arg(selected));
}

void DesignManagerSectionView::UpdateStatusMessage()
{
  SetCountsMessage(selectedCount, shownCount, totalCount);
}

void DesignManagerSectionView::OnMenuAboutToShow()
{
  if (viewMenu) {
    actionsMenu->removeAction(viewMenu->menuAction());
    viewMenu->deleteLater();
    viewMenu = nullptr;
  }
  auto* header = qobject_cast<ContextMenuHeaderView*>(ui->DataView->header());
  if (!header)
    return;
  viewMenu = new QMenu(tr("View"), actionsMenu);
  header->AddResizeActions(viewMenu);
  viewMenu->addSeparator();
  header->AddVisibilityActions(viewMenu);
  actionsMenu->addMenu(viewMenu);
}
