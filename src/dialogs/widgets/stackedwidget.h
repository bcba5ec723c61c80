// A stacked widget that shows one prepared group of controls or nothing, and that can
// take the size of the page it shows instead of the size of its largest page.
#pragma once

#include <QMetaObject>
#include <QSize>
#include <QStackedWidget>

class cStackedWidget : public QStackedWidget {
  Q_OBJECT
public:
  explicit cStackedWidget(QWidget* parent = nullptr);
  ~cStackedWidget() override;

  // Null shows an empty page, added the first time it is needed.
  void SetCurrent(QWidget* page);
  // 1 sizes over all pages as a plain stacked widget does; 0 follows the current page,
  // so that a layout can shrink the widget when a smaller page is shown.
  void SetSizeMode(int mode);
  int GetSizeMode() const { return sizeMode; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

private:
  int sizeMode = 1;
  QWidget* placeholder = nullptr;
  QMetaObject::Connection pageChange;
};
