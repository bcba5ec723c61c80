// The start page of the control panel: one content package for the whole run, shown
// from the folder "start-page" under the application data folder once the news server
// delivered one, from the built-in copy until then; its page reads the program through
// "KelvoApi" and tells of a newer program version.
#pragma once

#include "webapi/webpagecontent.h"

#include <QDir>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

class cStartPageContent : public cWebPageContent {
  Q_OBJECT
public:
  static cStartPageContent* Instance();

  // The start page's configuration of the package (name, check period, the news
  // server's addresses, the built-in folder and the page objects), for this content.
  static std::unique_ptr<iPageConfiguration> MakeConfiguration(cStartPageContent* content);

  // The widget that shows the page: the web view while one lives, else a new one; where
  // no web engine runs, a local page of our own.
  QWidget* GetView();

signals:
  // The page found a newer program version: its number, this platform's download
  // address and an optional message.
  void KelvoUpdateAvailable(QString Version, QString Url, QString Text);

private:
  cStartPageContent();
  QPointer<QWidget> view;
};

// The built-in start page, "qrc:///resources/web/start-page".
QDir GetStartPageResourceDir();
