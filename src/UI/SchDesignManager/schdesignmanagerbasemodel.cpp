/*
 * Writes the cells that the schematic lists share and connects their hooks to the item model base.
 * The header routes the base's virtual calls to these hooks, and the defaults here lead back into
 * the base.
 */
#include "UI/SchDesignManager/schdesignmanagerbasemodel.h"

#include "model/o_any.h"
#include "model/objecttypes.h"

#include <QItemSelectionModel>
#include <QStandardItem>

namespace {
const int SheetPointerTypeId = qRegisterMetaType<oSheet*>("oSheet *");
}  // namespace

cSchDesignManagerBaseModel::cSchDesignManagerBaseModel(IDesignDocument* document, QObject* parent)
    : KelvoBaseModelClass(document, parent)
{
  Q_UNUSED(SheetPointerTypeId);
}

bool cSchDesignManagerBaseModel::AcceptsObject(oAny* object)
{
  // The qualifier is essential: Accepts is overridden to call this method, so an unqualified call
  // would recurse without end. The same holds for ApplyPartialUpdate in ProcessChanges.
  return KelvoBaseModelClass::Accepts(object);
}

void cSchDesignManagerBaseModel::CollectSelection(QItemSelectionModel* selection)
{
  if (!selection)
    return;
  // selectedIndexes returns one index per cell, so a row with three selected cells is taken once,
  // through column 0. Parents collected earlier are not cleared here.
  for (const QModelIndex& index : selection->selectedIndexes())
    if (index.column() == 0)
      InsertParent(AnyObjectFromVariant(index.data(UserRole::AnyObjectRole)));
}

void cSchDesignManagerBaseModel::ProcessChanges(const ObjectSet& inserted, const ObjectSet& removed,
                                                const ObjectSet& changed, const ParentSet& affectedOwners)
{
  KelvoBaseModelClass::ApplyPartialUpdate(inserted, removed, changed, affectedOwners);
}

void cSchDesignManagerBaseModel::SetCell(int row, int column, const QString& text)
{
  QStandardItem* cell = item(row, column);
  if (!cell) {
    cell = new QStandardItem;
    setItem(row, column, cell);
  }
  cell->setData(text, Qt::EditRole);
}

void cSchDesignManagerBaseModel::SetTypeCell(int row, oAny* object)
{
  QStandardItem* cell = item(row, 0);
  if (!cell) {
    cell = new QStandardItem;
    setItem(row, 0, cell);
  }
  // Without an object the cell still exists but gets no text or icon.
  if (!object)
    return;
  const QString name = GetObjectTypeName(object->GetTypeId());
  cell->setData(name, Qt::EditRole);
  cell->setData(name, Qt::ToolTipRole);
  cell->setData(name, UserRole::SortRole);
  cell->setData(GetObjectTypeIcon(object->GetTypeId()), Qt::DecorationRole);
}
