// The list of what a filter finds: one row per matching object, with the columns of the
// properties the listed objects have. The model runs a filter object of its own that
// carries the filter tab's expression and name and is never part of the design.
#pragma once

#include "UI/SchDesignManager/schdesignmanagerbasemodel.h"
#include "UI/QueryFilter/o_queryfilter.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class oBoard;
class oSchematic;

class FilterResultsItemModel : public cSchDesignManagerBaseModel {
  Q_OBJECT
public:
  explicit FilterResultsItemModel(IDesignDocument* document = nullptr, QObject* parent = nullptr);
  ~FilterResultsItemModel() override;

  bool AcceptsObject(oAny* object) override { return true; }
  void Populate(QItemSelectionModel* selection) override { RunFilter(); }
  ObjectTypeSet GetObjectTypes() const override;
  // Takes the drawing of the document and forgets the results; the rows stay until the
  // next run.
  void SetDocument(IDesignDocument* document);
  // Rebuilds the rows from the result map.
  void Refresh() override;
  virtual void FillObjectRow(int row, oAny* object);
  virtual void SetHeaderFromTable(int column, Qt::Orientation orientation);

  void SetExpression(const QString& text);
  // A filter that names this one, directly or through others, is a circular reference.
  void SetFilterName(const QString& name);
  // Evaluates the working filter; unless it met a circular reference, the rows follow.
  void RunFilter();
  // The rows of the records, each object once; a later record of an object gives its
  // holding object.
  void TakeResults(const QList<FilterResult>& records);
  // No rows and no columns; the expression given stays stored.
  void ClearResults();

  const QString& GetExpression() const { return expression; }
  const oQueryFilter& GetWorkingFilter() const { return *workingFilter; }
  bool IsCircular() const { return circular; }
  const QMap<oAny*, oAny*>& GetResultMap() const { return resultMap; }

public slots:
  void UpdateHeaders() override;

private:
  IDesignDocument* document = nullptr;
  oDrawing* drawing = nullptr;
  oSchematic* schematic = nullptr;
  oBoard* board = nullptr;
  QString expression;
  std::unique_ptr<oQueryFilter> workingFilter;
  QList<FilterResult> records;
  QMap<oAny*, oAny*> resultMap;
  bool circular = false;
  // While the base attaches a new document its rebuild must not run the filter.
  bool attaching = false;
};
