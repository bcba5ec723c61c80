/*
 * Gives each column the delegate its model's header asks for, and keeps the two matched as models
 * and headers change. The constructor makes one delegate per kind, owned by the view. setModel and
 * the model's reset, column and header signals all end in AssignColumnDelegates, which reads the
 * header and sets or clears the delegates. SetDocument is a separate path that hands the drawing's
 * grid to the length delegates.
 */
#include "UI/BrdDesignManager/designmanagertreeview.h"

#include "Document/DesignDocument.h"
#include "UI/BrdDesignManager/abstractgriddelegate.h"
#include "UI/Inspector/griddelegates.h"
#include "UI/decorationitemdelegate.h"
#include "dialogs/widgets/contextmenuheaderview.h"
#include "dialogs/widgets/userrole.h"
#include "model/o_drawin.h"

#include <QAbstractItemModel>
#include <QMetaEnum>

namespace {

DelegateType::Type HeaderDelegateType(const QAbstractItemModel* model, int column)
{
  // The header may hold the enum itself or a plain int, as the models here store it; both forms
  // are read.
  const QVariant value = model->headerData(column, Qt::Horizontal, UserRole::DelegateTypeRole);
  if (value.userType() == qMetaTypeId<DelegateType::Type>())
    return value.value<DelegateType::Type>();
  bool converted = false;
  const int number = value.toInt(&converted);
  // A number no kind has asks for no delegate; as an enum value it would be none of them.
  if (!converted || !QMetaEnum::fromType<DelegateType::Type>().valueToKey(number))
    return DelegateType::None;
  return DelegateType::Type(number);
}

}  // namespace

DesignManagerTreeView::DesignManagerTreeView(QWidget* parent) : ContextMenuTreeView(parent)
{
  // Placement and angle share one delegate class, so the Rotation kind needs a second instance
  // with its own mode.
  auto* angles = new ObjectPlacementDelegate(this);
  angles->SetMode(ObjectPlacementDelegate::Rotation);
  delegates = {
      {DelegateType::Decoration, new cDecorationItemDelegate(this)},
      {DelegateType::GridUnits, new GridUnitsDelegate(this)},
      {DelegateType::ObjectSize, new ObjectSizeDelegate(this)},
      {DelegateType::Coordinate, new ObjectPlacementDelegate(this)},
      {DelegateType::Rotation, angles},
  };
  setAttribute(Qt::WA_MacShowFocusRect, false);
  setHeader(new ContextMenuHeaderView(Qt::Horizontal));
  header()->setSortIndicator(0, Qt::AscendingOrder);
}

DesignManagerTreeView::~DesignManagerTreeView() = default;

QAbstractItemDelegate* DesignManagerTreeView::DelegateFor(DelegateType::Type type) const
{
  const auto found = delegates.find(type);
  return found == delegates.end() ? nullptr : found->second;
}

void DesignManagerTreeView::setModel(QAbstractItemModel* newModel)
{
  // The old connections go first; otherwise a model no longer shown would still trigger a
  // reassignment here.
  for (const QMetaObject::Connection& connection : modelConnections)
    disconnect(connection);
  modelConnections.clear();
  ContextMenuTreeView::setModel(newModel);
  AssignColumnDelegates();
  // A model that sets its columns anew (a new document, another unit) keeps its
  // columns' delegates in step with its header.
  if (newModel)
    modelConnections = {
        connect(newModel, &QAbstractItemModel::modelReset, this, &DesignManagerTreeView::AssignColumnDelegates),
        connect(newModel, &QAbstractItemModel::columnsInserted, this, &DesignManagerTreeView::AssignColumnDelegates),
        connect(newModel, &QAbstractItemModel::headerDataChanged, this,
                &DesignManagerTreeView::AssignColumnDelegates),
    };
}

void DesignManagerTreeView::AssignColumnDelegates()
{
  const QAbstractItemModel* current = model();
  const int columns = current ? current->columnCount() : 0;
  for (int column = 0; column < columns; ++column)
    setItemDelegateForColumn(column, DelegateFor(HeaderDelegateType(current, column)));
  // The view keeps a column's delegate across models: a column a later model gains
  // must not inherit the kind of an earlier model's column.
  for (int column = columns; column < assignedColumns; ++column)
    setItemDelegateForColumn(column, nullptr);
  // Going from 8 columns to 3 clears columns 3 to 7 above, and the next call starts from 3.
  assignedColumns = columns;
}

void DesignManagerTreeView::SetDocument(IDesignDocument* document)
{
  // A null document, or one that is no drawing, passes a null grid on, so that no delegate keeps
  // the grid of the previous document.
  const auto* drawing = dynamic_cast<const oDrawing*>(document);
  const oGrid* grid = drawing ? &drawing->GetGrid() : nullptr;
  for (const auto& entry : delegates)
    if (auto* lengths = qobject_cast<AbstractGridDelegate*>(entry.second))
      lengths->SetGrid(grid);
}
