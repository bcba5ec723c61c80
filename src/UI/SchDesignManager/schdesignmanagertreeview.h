// The tree of one schematic design manager section: a context-menu tree view with a
// header that offers its own menu, sorted by the first column from the start.
#pragma once

#include "UI/BrdDesignManager/contextmenutreeview.h"

#include <QModelIndex>

class SchDesignManagerTreeView : public ContextMenuTreeView {
  Q_OBJECT
public:
  explicit SchDesignManagerTreeView(QWidget* parent = nullptr);

public slots:
  // The sections follow clicks through the selection model; these stay quiet.
  virtual void slotClicked(QModelIndex index) {}
  virtual void slotDoubleClicked(QModelIndex index) {}
};
