// The start page of the control panel: one content object for the whole run, with the
// widget that shows it and the announcement of a newer program version.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class cTextBrowser;

class cStartPageContent : public QObject {
  Q_OBJECT
public:
  static cStartPageContent* Instance();
  // The widget that shows the page, made anew when the one handed out before was
  // deleted with its window.
  QWidget* GetView();
  // Tells the listeners of a newer version (the start page learns of one from the
  // program's web services).
  void AnnounceUpdate(const QString& version, const QString& url, const QString& text);

signals:
  void KelvoUpdateAvailable(QString Version, QString Url, QString Text);

private:
  cStartPageContent() = default;
  QPointer<cTextBrowser> view;
};
