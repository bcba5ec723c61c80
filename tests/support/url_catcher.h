// Takes the web addresses that the program hands to the desktop's browser while it
// lives, instead of opening them.
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class tUrlCatcher : public QObject {
  Q_OBJECT
public:
  explicit tUrlCatcher(const QString& scheme = QStringLiteral("http")) : scheme(scheme)
  {
    QDesktopServices::setUrlHandler(scheme, this, "Open");
  }
  ~tUrlCatcher() override { QDesktopServices::unsetUrlHandler(scheme); }
  tUrlCatcher(const tUrlCatcher&) = delete;
  tUrlCatcher& operator=(const tUrlCatcher&) = delete;

  QList<QUrl> opened;

public slots:
  void Open(const QUrl& url) { opened << url; }

private:
  QString scheme;
};
