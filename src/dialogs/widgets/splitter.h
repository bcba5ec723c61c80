// A splitter that remembers its pane sizes under "<name>.Sizes", separately for each
// view state its owner selects.
#pragma once

#include <QList>
#include <QSplitter>
#include <QString>
#include <map>

class cSplitter : public QSplitter {
  Q_OBJECT
public:
  // Unnamed: remembers nothing.
  explicit cSplitter(QWidget* parent);
  // The name is the settings key prefix and the object name.
  cSplitter(Qt::Orientation orientation, QWidget* parent, const QString& name);
  ~cSplitter() override;

  // The setting that holds the pane sizes: "240 560", or with view states
  // "#0 300 500 #1 120 680".
  QString GetSizesKey() const;
  // Stored sizes that leave the pane at the index less than the share (in percent) of
  // the whole are not restored: the pane keeps the sizes the owner set.
  void SetLeastRestoredShare(int index, int percent);
  // Stored sizes found while a pane is hidden are applied once every pane shows, so
  // that the hidden pane keeps the size it was given.
  void SetRestoreWhenShown(bool on);

public slots:
  // Keeps the present sizes for the current state and shows those kept for the new
  // one; -1 is no state.
  void SaveState(int NewState);

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Restore();

  QString name;
  // Whether stored sizes leave the pane that must keep its room enough of it.
  bool MayRestore(const QList<int>& stored) const;
  void ApplyStoredSizes(const QList<int>& stored);
  void TryDeferredSizes();

  int currentState = -1;
  int leastIndex = -1;
  int leastPercent = 0;
  bool restoreWhenShown = false;
  QList<int> deferredSizes;
  std::map<int, QList<int>> stateSizes;
  bool polished = false;
};
