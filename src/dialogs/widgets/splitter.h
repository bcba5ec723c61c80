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

public slots:
  // Keeps the present sizes for the current state and shows those kept for the new
  // one; -1 is no state.
  void SaveState(int NewState);

protected:
  bool event(QEvent* event) override;

private:
  void Restore();

  QString name;
  int currentState = -1;
  std::map<int, QList<int>> stateSizes;
  bool polished = false;
};
