// What the board's and the schematic's design manager sections share: a title row
// with the live count of shown, total and selected rows, a search row with the search
// field and an options button, and the tree. Between the list's model and the tree sit
// an optional filter by object type and the search proxy, which also sorts. Each
// section builds its own form on the shared head and hands it over; the texts the base
// writes keep the translation context of the section's own class.
#pragma once

#include "UI/kelvobasemodel.h"

#include <QRegExp>
#include <QSizePolicy>
#include <QSortFilterProxyModel>
#include <QString>
#include <QWidget>

class ContextMenuTreeView;
class MultiColumnFilterProxyModel;
class QAbstractItemModel;
class QFrame;
class QHBoxLayout;
class QItemSelection;
class QItemSelectionModel;
class QLabel;
class QMenu;
class QShowEvent;
class QSpacerItem;
class QToolButton;
class QTreeView;
class QVBoxLayout;
class SearchWidget;

namespace Ui {

// What the board's and the schematic's section forms share: the frame, the row of
// title, line and status, the search row with its field and options button, and the
// tree below.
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
  QHBoxLayout* horizontalLayout_2;
  SearchWidget* filterWidget;
  QToolButton* sectionActions;

  // Names the form (unless it has a name), sizes it and builds the shared part.
  void SetupHead(QWidget* form, const QString& name, int height);
  // The search field, the gap after it and the options button; a form may add to the
  // row before the tree is set up.
  void SetupSearchRow(int rightMargin, QSizePolicy::Policy searchWidth, QSpacerItem* gap);
  // Stacks the search row below the title row and the tree below both.
  void SetupTree(QTreeView* tree, int minimumHeight);
  void RetranslateHead(QWidget* form, const char* context);
};

}  // namespace Ui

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

class DesignManagerSectionBase : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Title READ Title WRITE SetTitle)
public:
  using ObjectTypeSet = KelvoBaseModelClass::ObjectTypeSet;

  ~DesignManagerSectionBase() override;

  // With no model the view empties; the search text stays and applies to the next one.
  // The old proxies go on the next turn of the event loop.
  void SetModel(QAbstractItemModel* model, bool useTypeFilter);
  QString Title() const;
  QMenu* ActionsMenu() const { return optionsMenu; }
  QMenu* ViewMenu() const { return viewMenu; }
  QAbstractItemModel* SourceModel() const { return sourceModel; }
  ObjectTypeFilterProxyModel* TypeFilter() const { return typeFilter; }
  MultiColumnFilterProxyModel* SearchProxy() const { return searchProxy; }
  int SelectedCount() const { return selectedCount; }
  int ShownCount() const { return shownCount; }
  int TotalCount() const { return totalCount; }
  bool IsColumnSizingPending() const { return sizeToContentsPending; }
  // Sizes the columns once the view is shown with rows, unless that was done or a
  // stored header state was restored.
  void SizeToContentsIfPending();

signals:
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
  virtual void SetVisibleTypes(const ObjectTypeSet& types);
  void SetHiddenTypes(const ObjectTypeSet& types);
  void SizeToContentsOnNextLoad();
  // Adds row 0 to the selection.
  void SelectFirstRow();

protected:
  explicit DesignManagerSectionBase(QWidget* parent);

  // The last step of a section's constructor, once its form stands.
  void AttachForm(Ui::DesignManagerSectionHead* form, ContextMenuTreeView* view);
  void showEvent(QShowEvent* event) override;
  bool IsSearchableColumn(int column) const;
  // A restored header state keeps its column sizes.
  void KeepColumnSizes() { sizeToContentsPending = false; }

  // The section's own signal, with the section's own signature.
  virtual void NotifyCurrentChanged(QItemSelectionModel* selection) = 0;
  virtual QString CountsMessage(int selected, int totalFiltered, int total) const = 0;
  // Between dropping the old model and attaching the new one (null for none).
  virtual void SourceModelChanged(QAbstractItemModel* model) {}

protected slots:
  void FilterChanged(const QRegExp& expression);
  void UpdateStatusMessage();
  void OnMenuAboutToShow();

protected:
  // The "View" submenu is made anew each time the options menu opens, so that it shows
  // the columns as they are now.
  void RemoveViewMenu();
  void BuildViewMenu();

private:
  int CountSelectedRows() const;
  void DropModel();
  QString SectionTr(const char* text) const;

  Ui::DesignManagerSectionHead* head = nullptr;
  ContextMenuTreeView* tree = nullptr;
  QAbstractItemModel* sourceModel = nullptr;
  ObjectTypeFilterProxyModel* typeFilter = nullptr;
  MultiColumnFilterProxyModel* searchProxy = nullptr;
  QMenu* optionsMenu = nullptr;
  QMenu* viewMenu = nullptr;
  int selectedCount = 0;
  int shownCount = 0;
  int totalCount = 0;
  bool sizeToContentsPending = true;
};
