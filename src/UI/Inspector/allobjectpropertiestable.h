// The columns and cells of the tables that list design objects (the selected-objects
// view, the group items editor, the design managers and their filter results): one row
// per object, one column per property kind that at least one object reports. The
// owning item model forwards its header and cell requests here; every answer comes from
// the property records read once per rebuild, so painting and sorting never ask the
// objects again.
#pragma once

#include "UI/Inspector/PropertySet.h"
#include "model/layerset.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QVariant>
#include <QVector>

#include <set>

class QModelIndex;
class oAny;
class oDrawing;

class cAllObjectPropertiesTable
{
public:
  // The kinds that can become columns, in column order.
  static const QVector<int> PropertyColumnOrder;
  // The kinds whose cells are check boxes, from the record's flags.
  static const QSet<int> CheckBoxPropertyKinds;
  // The kinds the inspector shows without an editor.
  static const cLayerSet ReadOnlyPropertyKinds;

  cAllObjectPropertiesTable();
  virtual QVariant headerData(int section, Qt::Orientation orientation, int role) const;
  virtual QVariant data(const QModelIndex& index, int role) const;

  // The drawing whose layers, design rules, parameter lists and palette the cells use;
  // set before any cell is asked for.
  void SetDrawing(oDrawing* newDrawing) { drawing = newDrawing; }
  oDrawing* GetDrawing() const { return drawing; }

  // Each replaces the rows and refreshes the records and columns.
  void SetObjects(const QList<oAny*>& list);
  void SetObjects(const QSet<oAny*>& set);
  void SetObjects(const std::set<oAny*>& set);
  // The keys of the map, in map order; the values (what holds each object) are not read.
  void SetObjectsFromMap(const QMap<oAny*, oAny*>& map);
  // Clear, then Rebuild.
  void Refresh();
  // Forgets the records and columns; the rows stay.
  void Clear();
  // Reads every row's record and derives the columns.
  void Rebuild();
  // Stores a fresh record for an existing row; the columns stay until the next Refresh.
  void SetRowProperties(int row, const PrimitiveAttributeValues& record);
  // The index lies in a column of a check-box kind (never column 0).
  bool IsCheckColumn(const QModelIndex& index) const;

  int GetColumnCount() const { return columns.size(); }
  int GetRowCount() const { return objects.size(); }
  const QVector<int>& GetColumns() const { return columns; }
  oAny* GetObject(int row) const { return row >= 0 && row < objects.size() ? objects.at(row) : nullptr; }

  // The header text of a kind ("Not Implemented" for a number without one).
  static QString GetKindHeader(int kind);

private:
  QVariant CellText(int row, int kind) const;

  oDrawing* drawing = nullptr;
  QList<oAny*> objects;
  QVector<int> columns;
  QVector<PrimitiveAttributeValues> properties;
};
