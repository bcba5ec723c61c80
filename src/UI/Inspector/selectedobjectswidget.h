// The table of the objects a page of several objects shows: one row per object, one
// column per property any of them has. Choosing rows narrows what the page edits to
// those rows' objects; the table itself edits nothing.
#pragma once

#include "UI/BrdDesignManager/contextmenutreeview.h"
#include "UI/Inspector/allobjectpropertiestable.h"

#include <QAbstractTableModel>
#include <QItemDelegate>
#include <QList>
#include <QModelIndex>
#include <QVariant>
#include <QWidget>

class QPainter;
class QSortFilterProxyModel;
class QStyleOptionViewItem;
class cAnyPropertiesInspector;
class oAny;
class oDrawing;

// The rows and columns of the table; read-only: no cell takes data and none is editable.
class cSelectedItemsTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  cSelectedItemsTableModel(oDrawing* drawing, QObject* parent = nullptr);

  // The rows, in the list's order.
  void SetObjects(const QList<oAny*>& objects);
  // Reads the same objects afresh. The view keeps its rows, selection and sorting; only
  // when the columns differ afterwards is the model reset, so that the view learns them.
  void Refresh();
  // The drawing whose layers and units the cells show, for the rows set next.
  void SetDrawing(oDrawing* newDrawing)
  {
    drawing = newDrawing;
    table.SetDrawing(newDrawing);
  }
  // The object of a row; null (after the report) for a row outside the items.
  oAny* GetObject(int Row) const;
  const cAllObjectPropertiesTable& GetTable() const { return table; }

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  oDrawing* drawing;
  QList<oAny*> items;
  cAllObjectPropertiesTable table;
};

// Paints the cells of on/off kinds as centred check boxes; opens no editor.
class cObjectPropertyDelegate : public QItemDelegate {
  Q_OBJECT
public:
  cObjectPropertyDelegate(cSelectedItemsTableModel* model, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
  cSelectedItemsTableModel* model;
};

// A flat table: the tree view of the design managers without actions of its own.
class cSelectedObjectsTableView : public ContextMenuTreeView {
  Q_OBJECT
public:
  explicit cSelectedObjectsTableView(QWidget* parent = nullptr) : ContextMenuTreeView(parent) {}
};

class cSelectedObjectsWidget : public QWidget {
  Q_OBJECT
public:
  // Lists the inspector's working objects as they are now; sorted as its view state says.
  cSelectedObjectsWidget(cAnyPropertiesInspector* inspector, oDrawing* drawing, QWidget* parent = nullptr);

  // The objects of the chosen rows, each once, in the order the cells are chosen;
  // empty when no row is chosen.
  QList<oAny*> GetSelectedObjects() const;
  void Refresh();

  cSelectedItemsTableModel* GetModel() const { return model; }
  QSortFilterProxyModel* GetProxy() const { return proxy; }
  cSelectedObjectsTableView* GetView() const { return view; }

signals:
  void SelectionChanged();

public slots:
  // Hands the sort column and order on to the inspector's view state, so that the next
  // table opens sorted the same way.
  void SaveSortState();

private:
  cAnyPropertiesInspector* inspector;
  oDrawing* drawing;
  cSelectedItemsTableModel* model = nullptr;
  QSortFilterProxyModel* proxy = nullptr;
  cSelectedObjectsTableView* view = nullptr;
  QList<oAny*> objects;
};
