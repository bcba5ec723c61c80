// The sync window's page stack: a stacked layout that may size itself to the page on
// show instead of the largest page, so that a small page makes a small window.
#pragma once

#include <QMetaObject>
#include <QSize>
#include <QStackedLayout>

class cStackedLayout : public QStackedLayout
{
  Q_OBJECT
public:
  enum eSizeMode { SizeFromCurrentPage = 0, SizeFromAllPages = 1 };

  cStackedLayout();

  // Mode 0 also resizes the parent widget whenever the current page changes; switching
  // modes keeps at most one such connection.
  void SetSizeMode(int mode);
  int GetSizeMode() const { return sizeMode; }

  QSize sizeHint() const override;
  QSize minimumSize() const override;

private:
  // What the measure gives for the current page; 0 x 0 without one.
  QSize CurrentPageSize(QSize (QLayoutItem::*measure)() const) const;

  int sizeMode = SizeFromAllPages;
  QMetaObject::Connection currentChangedConnection;
};
