// The attributes section of the inspector for placed gates, board elements and
// groups: the user attributes all inspected objects share, where each is defined, an
// input row that adds one to all of them, in-place rename and value edits and a
// "Delete" menu. The design is never changed here: every change is one of the
// inspector's attribute steps.
#pragma once

#include "dialogs/u_attribute.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariant>
#include <QWidget>

class ContextMenuTreeView;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class cAnyPropertiesInspector;

// Where an attribute of the table comes from; an attribute's flags are the OR over
// all inspected objects.
enum : int {
  AttributeOriginGlobal = afGlobal,
  AttributeOriginLibrary = afLibrary,
  AttributeOriginPart = afPart,
  AttributeOriginElement = afElement,
  AttributeOriginSchematic = afSchematic,
  AttributeOriginBoard = afBoard,
};

class cAttributesTableModel : public QAbstractItemModel {
  Q_OBJECT
public:
  cAttributesTableModel(cAnyPropertiesInspector* inspector, QSortFilterProxyModel* proxy, bool readOnly,
                        QObject* parent = nullptr);

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Edits go through the delegate and the operations below.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // The rows collected afresh; open cell editors and the selection are dropped.
  void Reload();
  // False for an empty name (silently), a reserved one and one the table shows.
  bool CheckNewName(const QString& name) const;
  // Rows are rows of this model, not of the proxy.
  bool AddAttribute(const QString& name, const QString& value, int display);
  bool RenameAttribute(int row, const QString& newName);
  bool SetAttributeValue(int row, const QString& value);
  bool RemoveAttribute(int row);
  // A technology attribute keeps its name, and so does, on a board, one the schematic
  // part has as well.
  bool IsNameEditable(const QString& name) const;

  // 128 for elements, 64 for gate instances, 0 otherwise.
  int GetMode() const { return mode; }
  int GetOriginFlags(const QString& name) const { return originFlags.value(name, 0); }
  QString GetLibraryValue(const QString& name) const { return libraryValues.value(name); }

private:
  void CollectAttributes();
  QString RowText(int row, int column) const;

  cAnyPropertiesInspector* inspector;
  QSortFilterProxyModel* proxy;
  QHash<QString, QString> rows;
  QHash<QString, QString> libraryValues;
  QSet<QString> libraryNames;
  QHash<QString, int> originFlags;
  QList<QStringList> rowList;
  int mode = 0;
  bool readOnly;
};

// The cell editors of the editable table: a line for a name or a value, nothing for
// the origin cell.
class cAttributeDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  cAttributeDelegate(QWidget* view, cAttributesTableModel* model, QSortFilterProxyModel* proxy);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The editor is filled when it is made.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  cAttributesTableModel* model;
  QWidget* view;
  QSortFilterProxyModel* proxy;
};

class cInspectorAttributeEditor : public QWidget {
  Q_OBJECT
public:
  // The read-only form is the one of the Properties dialog: no input row, no menu, no
  // cell editors.
  cInspectorAttributeEditor(cAnyPropertiesInspector* inspector, bool readOnly);

  void AddFromInputRow();
  // The menu at the cursor; the row under the position, or none, is what it removes.
  void ShowContextMenu(const QPoint& position);
  void Refresh();

  cAttributesTableModel* GetModel() const { return model; }
  ContextMenuTreeView* GetView() const { return view; }
  QSortFilterProxyModel* GetProxy() const { return proxy; }
  QLineEdit* GetNameEdit() const { return nameEdit; }
  QLineEdit* GetValueEdit() const { return valueEdit; }
  QComboBox* GetDisplayBox() const { return displayBox; }
  QPushButton* GetAddButton() const { return addButton; }
  bool IsReadOnly() const { return readOnly; }

private:
  cAnyPropertiesInspector* inspector;
  cAttributesTableModel* model = nullptr;
  ContextMenuTreeView* view = nullptr;
  QSortFilterProxyModel* proxy = nullptr;
  bool readOnly;
  QLineEdit* nameEdit = nullptr;
  QLineEdit* valueEdit = nullptr;
  QComboBox* displayBox = nullptr;
  QPushButton* addButton = nullptr;
};
