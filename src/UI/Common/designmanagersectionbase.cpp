/*
 * Builds the widgets of a design manager section and keeps its tree, search field and row counts
 * in step with a list model. Rows travel from the model through an optional object type filter and
 * then the search proxy to the tree. Row, reset and selection signals travel back and refresh
 * three stored counts, from which the status text is rewritten. A section first builds its form
 * through the shared head, then calls AttachForm, and after that models can be swapped with
 * SetModel. The models are not owned here, while the proxies are made anew for each one.
 */
#include "UI/Common/designmanagersectionbase.h"

#include "UI/BrdDesignManager/contextmenutreeview.h"
#include "dialogs/widgets/contextmenuheaderview.h"
#include "dialogs/widgets/multicolumnfilterproxymodel.h"
#include "dialogs/widgets/searchwidget.h"
#include "dialogs/widgets/userrole.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace Ui {

// The first of three steps, followed by SetupSearchRow and SetupTree. It creates the frame and the
// layouts that the other two add to, so neither can run before it.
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
  // Made without a parent: nothing owns this layout until SetupTree puts it into verticalLayout_3.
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

// The row stays outside the form's layouts until SetupTree adds it, which leaves room to append
// more widgets after the options button. The layout takes ownership of gap, so the caller must not
// delete it or reuse it for another row. A rightMargin of -1 gives the style's margin.
void DesignManagerSectionHead::SetupSearchRow(int rightMargin, QSizePolicy::Policy searchWidth, QSpacerItem* gap)
{
  horizontalLayout_2 = new QHBoxLayout();
  horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
  horizontalLayout_2->setSpacing(6);
  horizontalLayout_2->setContentsMargins(-1, -1, rightMargin, -1);
  filterWidget = new SearchWidget(widget);
  filterWidget->setObjectName(QStringLiteral("filterWidget"));
  filterWidget->setSizePolicy(QSizePolicy(searchWidth, QSizePolicy::Minimum));
  horizontalLayout_2->addWidget(filterWidget);
  horizontalLayout_2->addItem(gap);
  sectionActions = new QToolButton(widget);
  sectionActions->setObjectName(QStringLiteral("sectionActions"));
  sectionActions->setPopupMode(QToolButton::InstantPopup);
  sectionActions->setAutoRaise(true);
  sectionActions->setArrowType(Qt::NoArrow);
  // The menu indicator would stand for the arrow the button does not have.
  sectionActions->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
  horizontalLayout_2->addWidget(sectionActions);
}

// Joins the loose pieces, so it must come last: the search row goes under the title row in
// VLayout, VLayout goes into the frame, and the tree follows it. Adding the tree to the frame's
// layout also makes it a child of the frame.
void DesignManagerSectionHead::SetupTree(QTreeView* tree, int minimumHeight)
{
  VLayout->addLayout(horizontalLayout_2);
  verticalLayout_3->addLayout(VLayout);
  tree->setObjectName(QStringLiteral("DataView"));
  tree->setMinimumSize(QSize(300, minimumHeight));
  tree->setFrameShape(QFrame::NoFrame);
  tree->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  tree->setAlternatingRowColors(true);
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The view measures one row and uses that height for the rest, which holds only while rows are
  // equally high.
  tree->setUniformRowHeights(true);
  tree->header()->setStretchLastSection(false);
  tree->header()->setDefaultAlignment(Qt::AlignCenter);
  verticalLayout_3->addWidget(tree);
  verticalLayout->addWidget(widget);
}

// Both label texts are placeholders. Called after AttachForm, this replaces the counts with
// "Status" until UpdateStatusMessage next runs, and replaces a title given through SetTitle. The
// context is passed in so that the texts are looked up under the section form's own name.
void DesignManagerSectionHead::RetranslateHead(QWidget* form, const char* context)
{
  const auto tr = [context](const char* text) { return QCoreApplication::translate(context, text); };
  form->setWindowTitle(tr("Form"));
  title->setText(tr("Nets"));
  statusMessage->setText(tr("Status"));
}

}  // namespace Ui

// ---------------------------------------------------------------------------

ObjectTypeFilterProxyModel::ObjectTypeFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {}

ObjectTypeFilterProxyModel::~ObjectTypeFilterProxyModel() = default;

// The set is taken before the base class attaches the model, so the new rows are never tested
// against the previous model's types.
void ObjectTypeFilterProxyModel::setSourceModel(QAbstractItemModel* model)
{
  if (const auto* listing = qobject_cast<const KelvoBaseModelClass*>(model))
    visibleTypes = listing->ShownTypes();
  QSortFilterProxyModel::setSourceModel(model);
}

// Filters again even when the set is unchanged. Rows that come or go are signalled to the search
// proxy on top, and from there reach the section's shown count.
void ObjectTypeFilterProxyModel::SetVisibleTypes(const ObjectTypeSet& types)
{
  // A caller may pass the member itself, in which case there is nothing to copy.
  if (&types != &visibleTypes)
    visibleTypes = types;
  invalidateFilter();
}

// The object is read from column 0 whatever column the view shows first. An invalid value, a null
// object or a type outside the set rejects the row, so an empty set hides the whole list.
bool ObjectTypeFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
  const QVariant value = sourceModel()->index(sourceRow, 0, sourceParent).data(UserRole::AnyObjectRole);
  if (!value.isValid())
    return false;
  const oAny* object = AnyObjectFromVariant(value);
  return object && visibleTypes.count(eObjectType(object->GetTypeId())) != 0;
}

// ---------------------------------------------------------------------------

DesignManagerSectionBase::DesignManagerSectionBase(QWidget* parent) : QWidget(parent) {}

DesignManagerSectionBase::~DesignManagerSectionBase() = default;

// metaObject() is virtual and yields the section's own class, which gives its translation context.
// A plain tr() here would look the text up under the base class.
QString DesignManagerSectionBase::SectionTr(const char* text) const
{
  return metaObject()->tr(text, nullptr);
}

// Must run before the other methods, which use head and tree without a null check. It cannot move
// into the base constructor, because UpdateStatusMessage calls the pure virtual CountsMessage and
// SectionTr needs the derived class's meta object.
void DesignManagerSectionBase::AttachForm(Ui::DesignManagerSectionHead* form, ContextMenuTreeView* view)
{
  head = form;
  tree = view;
  // Slots run in the order of connection: the proxy takes the new expression first, so the status
  // text that follows is written from the updated counts.
  connect(head->filterWidget, &SearchWidget::FilterChanged, this, &DesignManagerSectionBase::FilterChanged);
  connect(head->filterWidget, &SearchWidget::FilterChanged, this, &DesignManagerSectionBase::UpdateStatusMessage);
  connect(head->filterWidget, &SearchWidget::FilterColumnChanged, this,
          &DesignManagerSectionBase::FilterColumnChanged);
  UpdateStatusMessage();

  optionsMenu = new QMenu(head->sectionActions);
  optionsMenu->addAction(SectionTr("Select all"), tree, &QTreeView::selectAll);
  optionsMenu->addAction(SectionTr("Select none"), tree, &QTreeView::clearSelection);
  head->sectionActions->setMenu(optionsMenu);
  connect(optionsMenu, &QMenu::aboutToShow, this, &DesignManagerSectionBase::OnMenuAboutToShow);
}

// The label is the only store of the title, so whatever last wrote to it decides the result.
QString DesignManagerSectionBase::Title() const
{
  return head->title->text();
}

void DesignManagerSectionBase::SetTitle(const QString& text)
{
  head->title->setText(text);
}

void DesignManagerSectionBase::SetStatusMessage(const QString& text)
{
  head->statusMessage->setText(text);
}

// Detaches this section from the old model without deleting that model, which must therefore stay
// alive until it is replaced through SetModel. The tree still holds the old search proxy on
// return; SetModel changes that in both of its branches.
void DesignManagerSectionBase::DropModel()
{
  // From the top of the chain down, as the search proxy may have the type filter as its source.
  DropProxyModel(searchProxy);
  DropProxyModel(typeFilter);
  if (sourceModel)
    disconnect(sourceModel, nullptr, this, nullptr);
  if (QItemSelectionModel* selection = tree->selectionModel())
    disconnect(selection, nullptr, this, nullptr);
  searchProxy = nullptr;
  typeFilter = nullptr;
  sourceModel = nullptr;
  selectedCount = shownCount = totalCount = 0;
}

// Replaces the whole chain. The order matters: the old connections go first, the proxies are
// filled and configured before the tree sees them, and the selection signal is connected after the
// tree has its new selection model.
void DesignManagerSectionBase::SetModel(QAbstractItemModel* model, bool useTypeFilter)
{
  DropModel();
  SourceModelChanged(model);
  head->filterWidget->ClearFilterColumns();
  // Fetched before setModel, because the view puts a new selection model in place without deleting
  // the old one.
  QItemSelectionModel* oldSelection = tree->selectionModel();
  if (model) {
    // Set before the column loop, since IsSearchableColumn reads the headers through this member.
    sourceModel = model;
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
        head->filterWidget->AddFilterColumn(column, true,
                                            model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
      // Columns that cannot be searched are switched off explicitly; they also get no entry in the
      // search field.
      searchProxy->FilterSetColumnEnabled(column, searchable);
    }
    tree->setModel(searchProxy);
    tree->header()->setSectionsMovable(true);
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DesignManagerSectionBase::ViewSelectionChanged);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
      connect(searchProxy, signal, this, &DesignManagerSectionBase::OnProxyModelRowCountChanged);
    connect(searchProxy, &QAbstractItemModel::modelReset, this, &DesignManagerSectionBase::OnProxyModelRowCountChanged);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
      connect(model, signal, this, &DesignManagerSectionBase::OnRawModelRowCountChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &DesignManagerSectionBase::OnRawModelRowCountChanged);
    connect(head->filterWidget, &SearchWidget::FilterColumnChanged, searchProxy,
            &MultiColumnFilterProxyModel::FilterSetColumnEnabled);
    // The rows already present sent no signal to this section, so the counts are read once here.
    // rowCount() without a parent counts top-level rows only.
    totalCount = model->rowCount();
    shownCount = searchProxy->rowCount();
    selectedCount = CountSelectedRows();
    // Waits for the event loop, by which time the caller has finished setting up. If the section
    // is still hidden then, showEvent tries again.
    QTimer::singleShot(0, this, &DesignManagerSectionBase::SizeToContentsIfPending);
    // Turning sorting on sorts at once by the header's current sort column. With this as the
    // context, the lambda is not run once the section is destroyed.
    QTimer::singleShot(1000, this, [this]() { tree->setSortingEnabled(true); });
  } else {
    // The view must not keep the proxy that is about to go.
    tree->setModel(nullptr);
  }
  // The view made a selection model of its own for the new model.
  if (oldSelection && oldSelection != tree->selectionModel())
    oldSelection->deleteLater();
  UpdateStatusMessage();
  // The new proxy knows nothing of the text already typed, so it is applied here. With 10 rows of
  // which 3 match, the status first counts 10 shown, and the proxy's row signals then bring it to
  // 3.
  FilterChanged(head->filterWidget->FilterRegExp());
}

// A column is searchable when its header has a sort role value that converts to int. The
// conversion flag decides and not the number, so 0 counts as well, while a missing value or a text
// such as "abc" does not.
bool DesignManagerSectionBase::IsSearchableColumn(int column) const
{
  if (!sourceModel)
    return false;
  const QVariant role = sourceModel->headerData(column, Qt::Horizontal, UserRole::SortRole);
  bool converted = false;
  role.toInt(&converted);
  return role.isValid() && converted;
}

// selectedRows(0) gives one index for each fully selected row, so a row counts once however many
// columns it has.
int DesignManagerSectionBase::CountSelectedRows() const
{
  const QItemSelectionModel* selection = tree->selectionModel();
  return selection && selection->model() ? selection->selectedRows(0).size() : 0;
}

// Called when a model is set, when the section is shown and when the proxy's rows change; the
// first call that finds the section visible with rows does the work. Without a
// ContextMenuHeaderView the request stays pending.
void DesignManagerSectionBase::SizeToContentsIfPending()
{
  if (!sizeToContentsPending || !isVisible() || shownCount <= 0)
    return;
  auto* header = qobject_cast<ContextMenuHeaderView*>(tree->header());
  if (!header)
    return;
  QTimer::singleShot(0, header, &ContextMenuHeaderView::ResizeAllSectionsToContentsToViewport);
  sizeToContentsPending = false;
}

void DesignManagerSectionBase::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  SizeToContentsIfPending();
}

// Announces the current selection again without a change, for instance to a listener that was
// connected late. The counts stay as they are.
void DesignManagerSectionBase::EmitSelectionChanged()
{
  NotifyCurrentChanged(tree->selectionModel());
}

// The two deltas are ignored: the section's signal gets the whole selection model. Since the
// status is rewritten last, a text that a listener sets during the notification is replaced by the
// counts.
void DesignManagerSectionBase::ViewSelectionChanged(const QItemSelection&, const QItemSelection&)
{
  NotifyCurrentChanged(tree->selectionModel());
  selectedCount = CountSelectedRows();
  UpdateStatusMessage();
}

// Rows may arrive after the section is shown, so pending column sizing gets another chance here.
void DesignManagerSectionBase::OnProxyModelRowCountChanged()
{
  shownCount = searchProxy ? searchProxy->rowCount() : 0;
  UpdateStatusMessage();
  SizeToContentsIfPending();
}

// Read from the model below both filters, so rows hidden by type or by the search still count in
// the total.
void DesignManagerSectionBase::OnRawModelRowCountChanged()
{
  totalCount = sourceModel ? sourceModel->rowCount() : 0;
  UpdateStatusMessage();
}

void DesignManagerSectionBase::ClearSearch()
{
  head->filterWidget->Clear();
}

void DesignManagerSectionBase::OnParameterChanged()
{
  if (auto* listing = qobject_cast<KelvoBaseModelClass*>(sourceModel))
    listing->UpdateHeaders();
}

// Without a type filter nothing changes and no signal is sent. With one, the signal is sent even
// if the set is the same as before.
void DesignManagerSectionBase::SetVisibleTypes(const ObjectTypeSet& types)
{
  if (!typeFilter)
    return;
  typeFilter->SetVisibleTypes(types);
  emit VisibleTypesChanged(types);
}

// Starts from all the types the model lists, not from those visible now, so calls do not add up:
// with types A, B and C, hiding A and then hiding B leaves A and C visible.
void DesignManagerSectionBase::SetHiddenTypes(const ObjectTypeSet& types)
{
  const auto* listing = qobject_cast<const KelvoBaseModelClass*>(sourceModel);
  if (!listing)
    return;
  ObjectTypeSet visible = listing->ShownTypes();
  for (eObjectType type : types)
    visible.erase(type);
  SetVisibleTypes(visible);
}

void DesignManagerSectionBase::SizeToContentsOnNextLoad()
{
  sizeToContentsPending = true;
}

// Row 0 is the first row after filtering and sorting. In an empty list the index is invalid and
// the selection stays untouched.
void DesignManagerSectionBase::SelectFirstRow()
{
  QItemSelectionModel* selection = tree->selectionModel();
  if (!selection || !selection->model())
    return;
  const QModelIndex first = selection->model()->index(0, 0);
  if (first.isValid())
    selection->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// With no proxy the expression is not kept here; SetModel reads it from the search field again.
void DesignManagerSectionBase::FilterChanged(const QRegExp& expression)
{
  if (searchProxy)
    searchProxy->setFilterRegExp(expression);
}

void DesignManagerSectionBase::UpdateStatusMessage()
{
  head->statusMessage->setText(CountsMessage(selectedCount, shownCount, totalCount));
}

void DesignManagerSectionBase::OnMenuAboutToShow()
{
  RemoveViewMenu();
  BuildViewMenu();
}

// The action is taken out of the options menu first, then the submenu is deleted from the event
// loop. Clearing the pointer keeps a second call from deleting it twice.
void DesignManagerSectionBase::RemoveViewMenu()
{
  if (viewMenu) {
    optionsMenu->removeAction(viewMenu->menuAction());
    viewMenu->deleteLater();
    viewMenu = nullptr;
  }
}

// If the header is of another class, viewMenu stays null and the options menu opens without the
// submenu.
void DesignManagerSectionBase::BuildViewMenu()
{
  auto* header = qobject_cast<ContextMenuHeaderView*>(tree->header());
  if (!header)
    return;
  viewMenu = new QMenu(SectionTr("View"), optionsMenu);
  header->AddResizeActions(viewMenu);
  viewMenu->addSeparator();
  header->AddVisibilityActions(viewMenu);
  optionsMenu->addMenu(viewMenu);
}
