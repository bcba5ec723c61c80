// One list of a design manager panel: a title row with the live count of shown, total
// and selected rows, a search row with the search field and a menu button, and the
// tree view. Between the list's model and the view sit an optional filter by object
// type and the search proxy, which also sorts. The view keeps its header state, its
// search options and the hidden types through accessors its owner hands it; the keys
// are relative, the owner puts its own prefix before them.
#pragma once

#include "UI/BrdDesignManager/contextmenutreeview.h"
#include "UI/kelvobasemodel.h"

#include <QRegExp>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

class DesignManagerTreeView;
class MultiColumnFilterProxyModel;
class QAbstractItemModel;
class QFrame;
class QHBoxLayout;
class QItemSelection;
class QItemSelectionModel;
class QLabel;
class QMenu;
class QShowEvent;
class QStandardItemModel;
class QToolButton;
class QVBoxLayout;
class SearchWidget;

namespace Ui {
class DesignManagerSectionView;

// What the board's and the schematic's section forms share: the frame and the row of
// title, line and status above their search rows.
class DesignManagerSectionHead {
public:
  QVBoxLayout* verticalLayout;
  QFrame* widget;
  QVBoxLayout* verticalLayout_3;
  QVBoxLayout* VLayout;
  QWidget* widget_2;
  QHBoxLayout* horizontalLayout;
  QLabel* title;
  QFrame* line;
  QLabel* statusMessage;

  // Names the form (unless it has a name), sizes it and builds the shared part.
  void SetupHead(QWidget* form, const QString& name, int height);
};
}

// The label of the row of objects that belong to no group.
QString UngroupedRowText();

// Keeps the rows whose column-0 object is of a visible type; rows without an object
// are not shown, and a hidden row hides its children.
class ObjectTypeFilterProxyModel : public QSortFilterProxyModel {
  Q_OBJECT
public:
  using ObjectTypeSet = KelvoBaseModelClass::ObjectTypeSet;

  explicit ObjectTypeFilterProxyModel(QObject* parent = nullptr);
  ~ObjectTypeFilterProxyModel() override;

  // A KelvoBaseModelClass makes its ShownTypes visible; another model keeps the set.
  void setSourceModel(QAbstractItemModel* model) override;
  ObjectTypeSet VisibleTypes() const { return visibleTypes; }

public slots:
  void SetVisibleTypes(const ObjectTypeSet& types);

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
  ObjectTypeSet visibleTypes;
};

class DesignManagerSectionView : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Title READ Title WRITE SetTitle)
public:
  using ObjectTypeSet = KelvoBaseModelClass::ObjectTypeSet;
  // (relative key, default) to the stored value.
  using OptionGetter = std::function<QVariant(const QString& key, const QVariant& defaultValue)>;
  using OptionSetter = std::function<void(const QString& key, const QString& value)>;

  explicit DesignManagerSectionView(QWidget* parent = nullptr);
  ~DesignManagerSectionView() override;

  // With no model the view empties; the search text stays and applies to the next one.
  void SetModel(QAbstractItemModel* model, bool useTypeFilter);
  // Whether the view shows the model with the columns it has now, as last set: a
  // rebuilt source with the same columns needs no new proxies.
  bool ShowsColumnsOf(const QAbstractItemModel* model) const;
  // The view shows no rows while the owner rebuilds the source; the type filter stays
  // attached to it.
  void DetachModel();
  // The searched columns stay as their check boxes show them.
  void ReattachModel();
  // True when at least one option applied.
  bool RestoreOptions(const OptionGetter& get);
  void SaveOptions(const OptionSetter& set) const;
  static QStringList OptionKeys();

  ObjectTypeSet VisibleTypes() const;
  // The source's ShownTypes that are not visible.
  ObjectTypeSet HiddenTypes() const;
  DesignManagerTreeView* TreeView() const;
  ContextMenuTreeView::Menu* ContextMenu() const;
  SearchWidget* Search() const;
  QLabel* StatusLabel() const;
  QMenu* ActionsMenu() const { return actionsMenu; }
  QMenu* ViewMenu() const { return viewMenu; }
  QToolButton* ActionsButton() const;
  QAbstractItemModel* SourceModel() const { return sourceModel; }
  ObjectTypeFilterProxyModel* TypeFilter() const { return typeFilter; }
  MultiColumnFilterProxyModel* SearchProxy() const { return searchProxy; }
  int SelectedCount() const { return selectedCount; }
  int ShownCount() const { return shownCount; }
  int TotalCount() const { return totalCount; }
  bool IsColumnSizingPending() const { return sizingPending; }
  // Sizes the columns once the view is shown with rows, unless a stored header state
  // was restored.
  void SizeToContentsIfPending();
  QString Title() const;

signals:
  void CurrentChanged(QItemSelectionModel* SelectionModel);
  void VisibleTypesChanged(const ObjectTypeSet& Types);
  void FilterColumnChanged(int Index, bool Enabled);

public slots:
  void EmitSelectionChanged();
  void ViewSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  void OnProxyModelRowCountChanged();
  void OnRawModelRowCountChanged();
  void SetTitle(const QString& text);
  // Stays until the counts are next shown.
  void SetStatusMessage(const QString& text);
  void ClearSearch();
  // Header texts carry unit names.
  void OnParameterChanged();
  void SetVisibleTypes(const ObjectTypeSet& types);
  void SetHiddenTypes(const ObjectTypeSet& types);
  void SizeToContentsOnNextLoad();
  // Adds row 0 to the selection.
  void SelectFirstRow();

protected:
  void showEvent(QShowEvent* event) override;

private slots:
  void FilterChanged(const QRegExp& expression);
  void SetCountsMessage(int selected, int totalFiltered, int total);
  void UpdateStatusMessage();
  void OnMenuAboutToShow();

private:
  bool IsSearchableColumn(int column) const;
  bool IsColumnBoxChecked(int column) const;
  int CountSelectedRows() const;
  void DropModel();

  Ui::DesignManagerSectionView* ui;
  QAbstractItemModel* rememberedSource = nullptr;
  QStandardItemModel* placeholder;
  QAbstractItemModel* sourceModel = nullptr;
  // The header texts of the source when it was set.
  QStringList sourceColumns;
  ObjectTypeFilterProxyModel* typeFilter = nullptr;
  MultiColumnFilterProxyModel* searchProxy = nullptr;
  QMenu* actionsMenu = nullptr;
  QMenu* viewMenu = nullptr;
  int selectedCount = 0;
  int shownCount = 0;
  int totalCount = 0;
  bool sizingPending = true;
  bool sortingScheduled = false;
};
