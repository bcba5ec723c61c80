/*
 * Shows one page at a time and sizes itself either over all its pages or by the current page
 * alone; in the second mode each page change triggers a geometry update, so that layouts ask for
 * the size hints again.
 */
#include "dialogs/widgets/stackedwidget.h"

#include <QObject>
#include <QWidget>

cStackedWidget::cStackedWidget(QWidget* parent) : QStackedWidget(parent) {}

cStackedWidget::~cStackedWidget()
{
  disconnect(pageChange);
}

void cStackedWidget::SetCurrent(QWidget* page)
{
  if (!page) {
    if (!placeholder) {
      placeholder = new QWidget;
      addWidget(placeholder);
    }
    page = placeholder;
  }
  setCurrentWidget(page);
}

void cStackedWidget::SetSizeMode(int mode)
{
  // The old connection goes first, so that setting mode 0 twice does not leave two geometry
  // updates for one page change.
  disconnect(pageChange);
  pageChange = QMetaObject::Connection();
  if (mode == 0)
    pageChange = connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
  sizeMode = mode;
}

QSize cStackedWidget::sizeHint() const
{
  if (sizeMode == 1)
    return QFrame::sizeHint();
  const QWidget* page = currentWidget();
  return page ? page->sizeHint() : QSize();
}

QSize cStackedWidget::minimumSizeHint() const
{
  if (sizeMode == 1)
    return QWidget::minimumSizeHint();
  const QWidget* page = currentWidget();
  return page ? page->minimumSizeHint() : QSize();
}
