// The list of the selection filter: a press outside every item leaves the selection and
// the current item as they were, instead of clearing them as a list view does.
#pragma once

#include <QListView>

class QMouseEvent;
class QWidget;

class cSelectionFilterListView : public QListView
{
  Q_OBJECT
public:
  explicit cSelectionFilterListView(QWidget* parent);

protected:
  void mousePressEvent(QMouseEvent* event) override;
};
