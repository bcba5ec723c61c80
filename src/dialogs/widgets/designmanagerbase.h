// The base widgets of the design managers' panels: the manager base the dock view
// talks to, a scroll area that only scrolls vertically, a centred check-box delegate
// and a compact tool bar.
#pragma once

#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <set>
#include <vector>

class IDesignDocument;
class oAny;
class QItemSelectionModel;

class BaseDesignManager : public QWidget {
  Q_OBJECT
public:
  using Writer = std::function<void(const QString& key, const QString& value)>;
  // (key, default) to the stored value; the store may keep a non-empty default.
  using Reader = std::function<QVariant(const QString& key, const QVariant& defaultValue)>;
  using ObjectSet = std::set<oAny*>;

  explicit BaseDesignManager(QWidget* parent = nullptr) : QWidget(parent) {}

  // Null for none.
  virtual void SetDocument(IDesignDocument* document) = 0;
  virtual void SaveState(Writer writer);
  // False: nothing was restored.
  virtual bool RestoreState(Reader reader);
  virtual void Refresh();
  virtual void DesignChanged(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                             bool undone);
  // Whether the lists may leave what came and changed until they are shown again. Such a
  // manager still hears of every removal at once, flagged as undone, and must take an
  // object it already lists as inserted again without listing it twice.
  virtual bool WaitsWhileHidden() const { return false; }
  virtual void NetClassesChanged(const std::vector<int>& added, const std::vector<int>& removed,
                                 const std::vector<int>& changed);
  virtual void SelectionChanged(QItemSelectionModel* selection);
};

class cVerticalScrollArea : public QScrollArea {
  Q_OBJECT
public:
  explicit cVerticalScrollArea(QWidget* parent = nullptr);
  // The content's right margin follows the vertical scroll bar.
  void UpdateMargins();

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// A check-state cell drawn as a check box in the middle of the cell.
class cCenterAlignCheckboxDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

class HToolBar : public QToolBar {
  Q_OBJECT
public:
  explicit HToolBar(QWidget* parent = nullptr);
  ~HToolBar() override;
};
