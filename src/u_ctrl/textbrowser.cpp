#include "u_ctrl/textbrowser.h"

cTextBrowser::cTextBrowser(QWidget* parent) : QTextBrowser(parent)
{
  setAttribute(Qt::WA_MacShowFocusRect, false);
  setWordWrapMode(QTextOption::WordWrap);
  connect(this, &QTextBrowser::anchorClicked, this, &cTextBrowser::AnchorClicked);
}

QSize cTextBrowser::minimumSizeHint() const
{
  return QSize(0, 0);
}

void cTextBrowser::AnchorClicked(const QUrl& Link)
{
  emit HyperlinkClicked(Link);
}
