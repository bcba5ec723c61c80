// One section of the schematic design manager: a title with the counts of shown, total
// and selected rows, a search field, the section's options and "more" menus, and a tree
// that shows one list through a type filter and a column filter. The section owns no
// design data; the page decides what its rows mean.
#pragma once

#include "UI/BrdDesignManager/contextmenutreeview.h"
#include "model/objecttypes.h"

#include <QRegExp>
#include <QString>
#include <QWidget>

#include <unordered_set>

class MultiColumnFilterProxyModel;
class QAction;
class ObjectTypeFilterProxyModel;
class QAbstractItemModel;
class QItemSelection;
class QItemSelectionModel;
class QMenu;
class QShowEvent;
class SchDesignManagerTreeView;

namespace Ui {
class SchDesignManagerSectionView;
}

class SchDesignManagerSectionView : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Title READ Title WRITE SetTitle)
public:
  using ObjectTypeSet = std::unordered_set<eObjectType>;

  explicit SchDesignManagerSectionView(QWidget* parent = nullptr);
  ~SchDesignManagerSectionView() override;

  // Shows the model (or none) through new proxies; the old ones go on the next turn.
  void SetModel(QAbstractItemModel* model, bool useTypeFilter);
  QAction* AddMoreAction(const QString& text, const QObject* receiver, const char* slot);
  void AddMoreMenu(QMenu* menu);
  void ClearMoreMenu();
  // Enabled exactly while the more menu has entries.
  void UpdateMoreButton();
  void AddOptionsAction(const QString& text, const QObject* receiver, const char* slot);
  void AddExpandCollapseActions();
  SchDesignManagerTreeView* GetTreeView() const;
  ContextMenuTreeView::Menu* GetContextMenu() const;
  QString Title() const;
  QMenu* OptionsMenu() const { return optionsMenu; }
  QMenu* MoreMenu() const { return moreMenu; }
  // Fits the columns to their contents once, when a fit is pending and rows are shown.
  void ResizeColumnsIfPending();

signals:
  void CurrentChanged(const QItemSelectionModel* CurrSelection);
  void VisibleTypesChanged(const std::unordered_set<eObjectType>& Types);
  void FilterColumnChanged(int Index, bool Enabled);

public slots:
  void EmitSelectionChanged();
  void ViewSelectionChanged(const QItemSelection& Selected, const QItemSelection& Deselected);
  void OnProxyModelRowCountChanged();
  void OnRawModelRowCountChanged();
  void SetTitle(const QString& Title);
  void SetStatusMessage(const QString& Message);
  void ClearSearch();
  void OnParameterChanged();
  void SetVisibleTypes(const std::unordered_set<eObjectType>& Types);
  void SetHiddenTypes(const std::unordered_set<eObjectType>& Types);
  void SizeToContentsOnNextLoad();
  void SelectFirstRow();
  void FilterChanged(const QRegExp& RegExp);
  void SetStatusMessage(int Selected, int TotalFiltered, int Total);
  void UpdateStatusMessage();
  void OnMenuAboutToShow();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void RemoveViewMenu();
  void BuildViewMenu();
  int CountSelectedRows() const;

  Ui::SchDesignManagerSectionView* form;
  QAbstractItemModel* rawModel = nullptr;
  ObjectTypeFilterProxyModel* typeFilterProxy = nullptr;
  MultiColumnFilterProxyModel* columnFilterProxy = nullptr;
  QMenu* optionsMenu = nullptr;
  QMenu* viewMenu = nullptr;
  QMenu* moreMenu = nullptr;
  int selected = 0;
  int shown = 0;
  int total = 0;
  bool sizeToContentsPending = true;
};
