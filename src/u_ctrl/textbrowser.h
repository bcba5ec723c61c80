// The program's rich-text viewer for descriptions and previews: link clicks become a
// signal of its own, and a layout may shrink it to nothing.
#pragma once

#include <QSize>
#include <QTextBrowser>
#include <QUrl>

class cTextBrowser : public QTextBrowser {
  Q_OBJECT
public:
  explicit cTextBrowser(QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;

signals:
  void HyperlinkClicked(const QUrl& Link);

public slots:
  // Subclasses act on links themselves here; the base tells HyperlinkClicked.
  virtual void AnchorClicked(const QUrl& Link);
};
