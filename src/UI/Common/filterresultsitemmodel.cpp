/*
 * Runs a filter over a document and lists the objects found, one row each, with cells copied from
 * a property table. RunFilter passes its results to TakeResults, which keeps the records, maps
 * each object to its parent and calls Refresh to rebuild the rows. Setting a document or an
 * expression does not run the filter by itself.
 */
#include "UI/Common/filterresultsitemmodel.h"

#include "Document/DesignDocument.h"
#include "dialogs/widgets/userrole.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/objecttypes.h"

#include <QModelIndex>
#include <QStandardItem>
#include <QVariant>

FilterResultsItemModel::FilterResultsItemModel(IDesignDocument* document, QObject* parent)
    : cSchDesignManagerBaseModel(nullptr, parent)
{
  modelName = QStringLiteral("FilterResults");
  SetDocument(document);
  UpdateHeaders();
}

FilterResultsItemModel::~FilterResultsItemModel() = default;

KelvoBaseModelClass::ObjectTypeSet FilterResultsItemModel::GetObjectTypes() const
{
  ObjectTypeSet types;
  for (int code = otAirwire; code <= otWire; ++code)
    types.insert(eObjectType(code));
  return types;
}

// A null document is ignored and the current one stays. Earlier results are dropped because they
// point at objects of the previous document.
void FilterResultsItemModel::SetDocument(IDesignDocument* newDocument)
{
  if (!newDocument)
    return;
  document = newDocument;
  drawing = dynamic_cast<oDrawing*>(newDocument);
  schematic = drawing ? drawing->GetSchematic() : nullptr;
  board = drawing ? drawing->GetBoard() : nullptr;
  // While this is set RunFilter returns at once, since the working filter is given the new drawing
  // only further down.
  attaching = true;
  SetDrawing(newDocument);
  attaching = false;
  resultMap.clear();
  records.clear();
  if (drawing && (schematic || board)) {
    if (workingFilter) {
      workingFilter->SetDrawing(drawing);
    } else {
      workingFilter.reset(new oQueryFilter(drawing, QString()));
      workingFilter->SetExpression(expression);
    }
  }
}

void FilterResultsItemModel::SetExpression(const QString& text)
{
  // Kept here as well, because the working filter may not exist yet; SetDocument hands the text
  // over when it creates one.
  expression = text;
  if (workingFilter)
    workingFilter->SetExpression(text);
}

void FilterResultsItemModel::SetFilterName(const QString& name)
{
  if (workingFilter)
    workingFilter->SetName(name);
}

void FilterResultsItemModel::RunFilter()
{
  if (attaching || !workingFilter)
    return;
  QList<FilterResult> found;
  workingFilter->Apply(found);
  circular = workingFilter->IsRecursionDetected();
  // A filter that refers back to itself leaves the previous rows in place and only sets the flag,
  // which the next run updates.
  if (circular)
    return;
  TakeResults(found);
}

void FilterResultsItemModel::TakeResults(const QList<FilterResult>& found)
{
  records = found;
  if (!document)
    return;
  resultMap.clear();
  for (const FilterResult& record : records)
    if (record.object)
      resultMap.insert(record.object, record.parent);
  Refresh();
}

void FilterResultsItemModel::ClearResults()
{
  if (!workingFilter)
    return;
  // Every step of an edit clears the results again: results already cleared stay as
  // they are, without listing nothing anew.
  if (records.isEmpty() && rowCount() == 0 && !circular && workingFilter->GetExpression() == QLatin1String("None"))
    return;
  // Goes to the working filter only; the text stored in expression stays as it was.
  workingFilter->SetExpression(QStringLiteral("None"));
  RunFilter();
}

void FilterResultsItemModel::Refresh()
{
  if (!document)
    return;
  beginResetModel();
  // Silences the signals for single rows and cells during the rebuild. The block starts after
  // beginResetModel and ends before endResetModel, so views still receive both reset signals.
  const bool wasBlocked = blockSignals(true);
  // The table must be filled first, as headers and cells are copied from it by number.
  GetPropertyTable().SetObjectsFromMap(resultMap);
  UpdateHeaders();
  Clear();
  int row = 0;
  for (auto entry = resultMap.constBegin(); entry != resultMap.constEnd(); ++entry, ++row) {
    insertRow(row);
    FillObjectRow(row, entry.key());
    if (entry.value())
      if (QStandardItem* cell = item(row, 0))
        cell->setData(ObjectValue(entry.value()), UserRole::ParentObjectRole);
  }
  blockSignals(wasBlocked);
  endResetModel();
}

void FilterResultsItemModel::UpdateHeaders()
{
  SetPropertyTableHeaders([this](int column) { SetHeaderFromTable(column, Qt::Horizontal); });
}

void FilterResultsItemModel::SetHeaderFromTable(int column, Qt::Orientation orientation)
{
  setHeaderData(column, orientation, GetPropertyTable().headerData(column, orientation, Qt::DisplayRole),
                Qt::EditRole);
}

void FilterResultsItemModel::FillObjectRow(int row, oAny* object)
{
  // The row must already be inserted, or this index would be invalid.
  RegisterObject(index(row, 0), object);
  CopyPropertyTableRow(row);
}
