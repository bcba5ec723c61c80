// The tree view of every design manager list: the column delegates follow the kinds
// the model names in its header, and the length delegates show the grid's unit of the
// document. The header sizes and hides columns from its own menu.
#pragma once

#include "UI/BrdDesignManager/contextmenutreeview.h"
#include "UI/kelvobasemodel.h"

#include <QMetaObject>

#include <map>
#include <vector>

class IDesignDocument;
class QAbstractItemDelegate;
class QAbstractItemModel;

class DesignManagerTreeView : public ContextMenuTreeView {
  Q_OBJECT
public:
  explicit DesignManagerTreeView(QWidget* parent = nullptr);
  ~DesignManagerTreeView() override;

  void setModel(QAbstractItemModel* model) override;
  // The delegate of a kind; null for None.
  QAbstractItemDelegate* DelegateFor(DelegateType::Type type) const;

public slots:
  // The grid of the document's drawing, or none, for every length delegate.
  void SetDocument(IDesignDocument* document);

private:
  void AssignColumnDelegates();

  std::map<DelegateType::Type, QAbstractItemDelegate*> delegates;
  std::vector<QMetaObject::Connection> modelConnections;
  int assignedColumns = 0;
};
