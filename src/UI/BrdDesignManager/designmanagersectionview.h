// One list of a design manager panel: a title row with the live count of shown, total
// and selected rows, a search row with the search field and a menu button, and the
// tree view. Between the list's model and the view sit an optional filter by object
// type and the search proxy, which also sorts. The view keeps its header state, its
// search options and the hidden types through accessors its owner hands it; the keys
// are relative, the owner puts its own prefix before them.
#pragma once

#include "UI/BrdDesignManager/contextmenutreeview.h"
#include "UI/Common/designmanagersectionbase.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class DesignManagerTreeView;
class QAbstractItemModel;
class QItemSelectionModel;
class QLabel;
class QStandardItemModel;
class QToolButton;
class SearchWidget;

namespace Ui {
class DesignManagerSectionView;
}

// The label of the row of objects that belong to no group.
QString UngroupedRowText();

class DesignManagerSectionView : public DesignManagerSectionBase {
  Q_OBJECT
public:
  // (relative key, default) to the stored value.
  using OptionGetter = std::function<QVariant(const QString& key, const QVariant& defaultValue)>;
  using OptionSetter = std::function<void(const QString& key, const QString& value)>;

  explicit DesignManagerSectionView(QWidget* parent = nullptr);
  ~DesignManagerSectionView() override;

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
  QToolButton* ActionsButton() const;

signals:
  void CurrentChanged(QItemSelectionModel* SelectionModel);

public slots:
  // Clears the selection first: rows the filter hides would stay selected unseen.
  void SetVisibleTypes(const ObjectTypeSet& types) override;

protected:
  void NotifyCurrentChanged(QItemSelectionModel* selection) override;
  QString CountsMessage(int selected, int totalFiltered, int total) const override;
  void SourceModelChanged(QAbstractItemModel* model) override;

private:
  bool IsColumnBoxChecked(int column) const;

  Ui::DesignManagerSectionView* ui;
  QAbstractItemModel* rememberedSource = nullptr;
  QStandardItemModel* placeholder;
  // The header texts of the source when it was set.
  QStringList sourceColumns;
};
