// One section of the schematic design manager: a title with the counts of shown, total
// and selected rows, a search field, the section's options and "more" menus, and a tree
// that shows one list through a type filter and a column filter. The section owns no
// design data; the page decides what its rows mean.
#pragma once

#include "UI/BrdDesignManager/contextmenutreeview.h"
#include "UI/Common/designmanagersectionbase.h"

#include <QString>

class QAction;
class QItemSelectionModel;
class QMenu;
class SchDesignManagerTreeView;

namespace Ui {
class SchDesignManagerSectionView;
}

class SchDesignManagerSectionView : public DesignManagerSectionBase {
  Q_OBJECT
public:
  explicit SchDesignManagerSectionView(QWidget* parent = nullptr);
  ~SchDesignManagerSectionView() override;

  QAction* AddMoreAction(const QString& text, const QObject* receiver, const char* slot);
  void AddMoreMenu(QMenu* menu);
  void ClearMoreMenu();
  // Enabled exactly while the more menu has entries.
  void UpdateMoreButton();
  void AddOptionsAction(const QString& text, const QObject* receiver, const char* slot);
  void AddExpandCollapseActions();
  SchDesignManagerTreeView* GetTreeView() const;
  ContextMenuTreeView::Menu* GetContextMenu() const;
  QMenu* OptionsMenu() const { return ActionsMenu(); }
  QMenu* MoreMenu() const { return moreMenu; }
  void ResizeColumnsIfPending() { SizeToContentsIfPending(); }

signals:
  void CurrentChanged(const QItemSelectionModel* CurrSelection);

public:
  using DesignManagerSectionBase::FilterChanged;
  using DesignManagerSectionBase::OnMenuAboutToShow;
  using DesignManagerSectionBase::SetStatusMessage;
  using DesignManagerSectionBase::UpdateStatusMessage;

public slots:
  void SetStatusMessage(int Selected, int TotalFiltered, int Total);

protected:
  void NotifyCurrentChanged(QItemSelectionModel* selection) override;
  QString CountsMessage(int selected, int totalFiltered, int total) const override;

private:
  Ui::SchDesignManagerSectionView* form;
  QMenu* moreMenu = nullptr;
};
