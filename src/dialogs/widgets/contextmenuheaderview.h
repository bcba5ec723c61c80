// The header of the design-data tables and trees: a right click sizes columns and
// shows or hides them; columns the model marks as automatic hide while all their
// cells hold the same value.
#pragma once

#include <QHeaderView>
#include <QIcon>
#include <QObject>
#include <functional>

class QAbstractItemView;
class QAction;
class QMenu;

namespace HideableType {
Q_NAMESPACE
// The visibility class of a column, given as header data under HideableRole.
enum Type { AlwaysShow = 0, Hideable = 1, AutoHide = 2 };
Q_ENUM_NS(Type)
}  // namespace HideableType

class ContextMenuHeaderView : public QHeaderView {
  Q_OBJECT
public:
  // One menu entry and the section it acts on (-1 for all).
  class Action : public QObject {
  public:
    Action(QAction* action, QObject* parent, int logicalIndex);
    void SetChecked(bool Checked);
    void SetEnabled(bool Enabled);
    void SetCheckable(bool checkable);
    void SetToolTip(const QString& tip);
    QString ToolTip() const;
    bool IsCheckable() const;
    bool IsChecked() const;
    bool IsEnabled() const;
    void SetLogicalIndex(int index) { logicalIndex = index; }
    int GetLogicalIndex() const { return logicalIndex; }
    QAction* GetAction() const { return action; }
    // Called with the logical index and the checked state.
    void OnToggled(std::function<void(int, bool)> handler);
    void OnTriggered(std::function<void(int, bool)> handler);

  private:
    QAction* action;
    int logicalIndex;
  };

  ContextMenuHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

  void setModel(QAbstractItemModel* model) override;
  // The menu for a section (-1 outside all sections); the caller owns it.
  QMenu* BuildContextMenu(int index);
  Action* AddAction(QMenu* menu, const QString& text, int logicalIndex);
  Action* AddAction(QMenu* menu, const QIcon& icon, const QString& text, int logicalIndex);
  // Whether every cell of the section holds the same display data.
  bool IsSectionUniform(int section, const QAbstractItemModel* model) const;
  static const QAbstractItemModel* InnermostSourceModel(const QAbstractItemModel* model);
  int MapSectionToSource(int section, const QAbstractItemModel* proxy) const;
  // The visibility class of a section; unknown values count as always shown.
  int SectionClass(int section) const;
  // The entry that sizes every column to fit; the visibility entries of the columns.
  void AddResizeActions(QMenu* menu);
  void AddVisibilityActions(QMenu* menu);

signals:
  void ResizeActionTriggered(int LogicalIndex);
  void ResizeAllActionTriggered();
  void VisibilityActionTriggered(int LogicalIndex, bool Visible);

public slots:
  int ResizeSectionToContents(int LogicalIndex);
  int ResizeAllSectionsToContents();
  // Sized to their contents, the visible sections are widened to fill the viewport.
  void ResizeAllSectionsToContentsToViewport();
  // The visible sections alone sized to their contents and widened to fill the viewport;
  // a header outside an item view is left as it is.
  void FitSectionsToViewport();
  void SetSectionVisible(int LogicalIndex, bool Checked);

protected slots:
  void AutoHideColumns();

protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void ModelChanged();
  // Visible sections that together take less than the viewport (total, frame widths
  // counted) share the rest evenly; the first one takes what the division leaves.
  void SpreadOverViewport(const QAbstractItemView* view, int total);

  bool recheckPending = false;
};
