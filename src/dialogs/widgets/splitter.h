// A splitter that remembers its pane sizes under "<name>.Sizes".
#pragma once

#include <QSplitter>

class cSplitter : public QSplitter {
  Q_OBJECT
public:
  cSplitter(Qt::Orientation orientation, QWidget* parent, const QString& name);
  ~cSplitter() override;

  // The setting that holds the pane sizes, blank-separated.
  QString GetSizesKey() const;

protected:
  bool event(QEvent* event) override;

private:
  bool polished = false;
};
