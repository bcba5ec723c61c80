/*
 * Builds the object table in layers: a model that holds the object list and leaves the cells to a
 * properties table, a sort proxy above it, and a view whose delegate draws the check boxes. Model
 * rows match the list one to one, so a chosen cell leads through the proxy to a source row and
 * from there to its object. The list is taken once, on construction; Refresh reads the objects'
 * properties again but not the list. The sort comes from the inspector's view state and is written
 * back there after a header click.
 */
#include "UI/Inspector/selectedobjectswidget.h"

#include "UI/Inspector/anypropertiesinspector.h"
#include "UI/Inspector/inspector.h"
#include "dialogs/widgets/contextmenuheaderview.h"
#include "kelvoassert.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

// ---- cSelectedItemsTableModel ----

cSelectedItemsTableModel::cSelectedItemsTableModel(oDrawing* drawing, QObject* parent)
  : QAbstractTableModel(parent), drawing(drawing)
{
  table.SetDrawing(drawing);
  SetObjects(QList<oAny*>());
}

void cSelectedItemsTableModel::SetObjects(const QList<oAny*>& objects)
{
  beginResetModel();
  items = objects;
  table.SetObjects(items);
  endResetModel();
}

void cSelectedItemsTableModel::Refresh()
{
  // Copied before SetObjects reads the records again, since that may change the columns being
  // compared.
  const QVector<int> before = table.GetColumns();
  table.SetObjects(items);
  // Nothing has asked the model since the records were read, so the reset can follow
  // them: the view keeps its selection and sorting unless the columns moved.
  if (table.GetColumns() != before) {
    beginResetModel();
    endResetModel();
  }
}

oAny* cSelectedItemsTableModel::GetObject(int Row) const
{
  // With three items, row 2 is the last one accepted and row 3 trips the assertion; a negative row
  // gives null without it.
  if (!KELVO_ASSERT(Row < items.size()) || Row < 0)
    return nullptr;
  return items.at(Row);
}

QModelIndex cSelectedItemsTableModel::index(int row, int column, const QModelIndex& parent) const
{
  // The table is flat, so a valid parent has no cells. hasIndex holds the row and column against
  // rowCount and columnCount, which keeps indexes within the table.
  if (parent.isValid() || !hasIndex(row, column, parent))
    return QModelIndex();
  return createIndex(row, column);
}

QModelIndex cSelectedItemsTableModel::parent(const QModelIndex& child) const
{
  (void)child;
  return QModelIndex();
}

int cSelectedItemsTableModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : items.size();
}

int cSelectedItemsTableModel::columnCount(const QModelIndex& parent) const
{
  // One more than the table's own count: four there make five here, and none still leaves one.
  return parent.isValid() ? 0 : table.GetColumnCount() + 1;
}

QVariant cSelectedItemsTableModel::data(const QModelIndex& index, int role) const
{
  return table.data(index, role);
}

bool cSelectedItemsTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  (void)index, (void)value, (void)role;
  return false;
}

QVariant cSelectedItemsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  return table.headerData(section, orientation, role);
}

Qt::ItemFlags cSelectedItemsTableModel::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::ItemIsEnabled;
  // The base flags make a cell enabled and selectable but not editable, which keeps the view from
  // opening the delegate's editor.
  return QAbstractTableModel::flags(index);
}

// ---- cObjectPropertyDelegate ----

cObjectPropertyDelegate::cObjectPropertyDelegate(cSelectedItemsTableModel* model, QObject* parent)
  : QItemDelegate(parent), model(model)
{
}

void cObjectPropertyDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
  // The view hands in indexes of its sort proxy; their columns are the model's.
  if (!model || !model->GetTable().IsCheckColumn(index)) {
    QItemDelegate::paint(painter, option, index);
    return;
  }
  const bool on = index.data(Qt::CheckStateRole).toBool();
  QCheckBox box;
  box.setPalette(option.palette);
  box.setChecked(on);
  if (option.state & QStyle::State_Selected) {
    // Disabled is tested first, so a disabled cell gets the disabled highlight even in an active
    // window.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                                : QPalette::Inactive;
    painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
  }
  const QSize size = box.sizeHint();
  box.resize(size);
  // Centres the box in the cell: a cell at x 100, 70 wide, with a box 16 wide, puts it at 100 +
  // (70 - 16) / 2 = 127.
  const QPoint topLeft(option.rect.x() + (option.rect.width() - size.width()) / 2,
                       option.rect.y() + (option.rect.height() - size.height()) / 2);
  // Rendered aside first: rendered straight onto the view's painter the box lands
  // shifted by the viewport's offset in the window. Without the window background, so
  // that the highlight shows around the box.
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  // Sized in device pixels: a 16 by 16 box at ratio 2 needs a 32 by 32 pixmap. With the ratio set
  // on it, it is still drawn 16 by 16, at full sharpness.
  QPixmap picture(size * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  box.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
  painter->drawPixmap(topLeft, picture);
}

QWidget* cObjectPropertyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
  (void)parent, (void)option, (void)index;
  return new QWidget();
}

void cObjectPropertyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  (void)editor, (void)index;
}

void cObjectPropertyDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                           const QModelIndex& index) const
{
  (void)editor, (void)model, (void)index;
}

// ---- cSelectedObjectsWidget ----

cSelectedObjectsWidget::cSelectedObjectsWidget(cAnyPropertiesInspector* inspector, oDrawing* drawing,
                                               QWidget* parent)
  : QWidget(parent), inspector(inspector), drawing(drawing)
{
  // A copy taken once. The inspector's working objects can themselves be narrowed by the rows
  // chosen here, so asking again later could lose the rows that are not chosen.
  if (inspector)
    objects = inspector->GetObjects();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setFocusPolicy(Qt::NoFocus);

  view = new cSelectedObjectsTableView(this);
  view->setUniformRowHeights(true);
  auto* header = new ContextMenuHeaderView(Qt::Horizontal, view);
  view->setHeader(header);
  view->setRootIsDecorated(false);
  view->setAlternatingRowColors(true);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(header, &QHeaderView::sectionClicked, this, &cSelectedObjectsWidget::SaveSortState);

  model = new cSelectedItemsTableModel(drawing, this);
  model->SetObjects(objects);
  view->setItemDelegate(new cObjectPropertyDelegate(model, view));

  proxy = new QSortFilterProxyModel(this);
  proxy->setSourceModel(model);
  // Sorts by the model's values for this role; the proxy would otherwise compare the displayed
  // texts.
  proxy->setSortRole(Qt::UserRole);
  view->setModel(proxy);
  view->setMinimumWidth(188);
  // The header shows the kept sort before sorting is switched on, which then sorts the
  // rows once: switched on first, it sorted them by the header's own default and then
  // again by the kept column, twice over thousands of rows on GROUP ALL.
  cInspectorViewState state;
  if (inspector)
    inspector->SaveState(state);
  header->setSortIndicator(state.sortColumn, Qt::SortOrder(state.sortOrder));
  view->setSortingEnabled(true);
  header->setDefaultSectionSize(70);
  // Setting a mode needs an existing section. columnCount adds one to the table's count, so
  // section 0 is there even when the objects bring no property columns.
  header->setSectionResizeMode(0, QHeaderView::Fixed);
  header->resizeSection(0, 17);

  connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &cSelectedObjectsWidget::SelectionChanged);
  layout->addWidget(view);
}

void cSelectedObjectsWidget::SaveSortState()
{
  if (!inspector)
    return;
  cInspectorViewState state;
  // The whole state is read first, so that setting it back changes only the two sort fields.
  inspector->SaveState(state);
  state.sortColumn = proxy->sortColumn();
  state.sortOrder = int(proxy->sortOrder());
  // The page must not rebuild for a change of the sort alone.
  const bool wasBlocked = inspector->blockSignals(true);
  inspector->SetState(state);
  // Puts back the earlier setting instead of simply unblocking, because a caller may have blocked
  // the signals already.
  inspector->blockSignals(wasBlocked);
}

QList<oAny*> cSelectedObjectsWidget::GetSelectedObjects() const
{
  QList<oAny*> chosen;
  QSet<oAny*> seen;
  // A chosen row yields an index for each of its selected cells: three rows of five columns can
  // give fifteen indexes but only three objects. The set drops the repeats, and the list keeps the
  // order in which objects are first met.
  for (const QModelIndex& cell : view->selectionModel()->selectedIndexes()) {
    const QModelIndex source = proxy->mapToSource(cell);
    if (!source.isValid())
      continue;
    oAny* object = model->GetObject(source.row());
    if (object && !seen.contains(object)) {
      seen.insert(object);
      chosen << object;
    }
  }
  return chosen;
}

void cSelectedObjectsWidget::Refresh()
{
  model->Refresh();
}
