/*
 * Loads the style sheets and fonts bundled as resources and puts the sheets on the application or
 * on single windows. Each sheet is read from its resource on request, and the Apply functions join
 * the pieces in a fixed order, general rules first, because a later rule of equal weight wins. The
 * one cUiResourcesTools object registers the user-interface faces when it is created and makes the
 * drawing font later, so its first use has to come after the application object exists.
 */
#include "controls/uiresources.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QWidget>

cUiResourcesTools& cUiResourcesTools::Instance()
{
  // Never destroyed: the drawing font it hands out lives as long as the process.
  static cUiResourcesTools* instance = new cUiResourcesTools;
  return *instance;
}

cUiResourcesTools::cUiResourcesTools()
{
  // The sheets name the user-interface faces; taken from the bundle, they look the same
  // on every machine.
  QFontDatabase::addApplicationFont(QStringLiteral(":/qss/fonts/OpenSans-Regular.ttf"));
  QFontDatabase::addApplicationFont(QStringLiteral(":/qss/fonts/OpenSans-Bold.ttf"));
}

cUiResourcesTools::~cUiResourcesTools() = default;

const QFont* cUiResourcesTools::GetCamFont()
{
  // A failed registration gives -1 and so an empty family list, which selects Arial. The test
  // keeps the face from being registered again on later calls.
  if (!camFont) {
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/cam/fonts/Arimo-Regular.ttf"));
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    camFont = std::make_unique<QFont>(families.isEmpty() ? QStringLiteral("Arial") : families.first());
  }
  return camFont.get();
}

QString cUiResourcesTools::ReadStyleSheetFile(const QString& path)
{
  QFile file(path);
  // The empty text lets a joined sheet keep its other parts when this one can't be read.
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  QByteArray data = file.readAll();
  const int end = data.indexOf('\0');
  if (end >= 0)
    data.truncate(end);
  return QString::fromLatin1(data);
}

QString cUiResourcesTools::GetMasterStyleSheet()
{
  return ReadStyleSheetFile(QStringLiteral(":/qss/hig_master.css"));
}

QString cUiResourcesTools::GetWindowsStyleSheet()
{
  return ReadStyleSheetFile(QStringLiteral(":/qss/hig_win.css"));
}

QString cUiResourcesTools::GetHighDpiStyleSheet()
{
  return ReadStyleSheetFile(QStringLiteral(":/qss/hig_highDPI.css"));
}

QString cUiResourcesTools::GetHtmlStyleSheet()
{
  return ReadStyleSheetFile(QStringLiteral(":/qss/hig_html.css"));
}

void ApplyApplicationStyleSheet(QApplication* application)
{
  if (!application)
    return;
  // Called for its constructor alone: the faces must be registered before the sheet that names
  // them is applied.
  cUiResourcesTools::Instance();
  application->setStyleSheet(cUiResourcesTools::GetMasterStyleSheet() + cUiResourcesTools::GetWindowsStyleSheet());
}

void ApplyWindowStyleSheet(QWidget* window)
{
  if (window)
    window->setStyleSheet(cUiResourcesTools::GetMasterStyleSheet() + cUiResourcesTools::GetWindowsStyleSheet());
}

void ApplyHighDpiWindowStyleSheet(QWidget* window)
{
  if (window)
    window->setStyleSheet(cUiResourcesTools::GetMasterStyleSheet() + cUiResourcesTools::GetWindowsStyleSheet() +
                          cUiResourcesTools::GetHighDpiStyleSheet());
}

void ApplyStyleSheetForPixelRatio(QWidget* window, qreal ratio)
{
  if (ratio > 1.0)
    ApplyHighDpiWindowStyleSheet(window);
  else
    ApplyWindowStyleSheet(window);
}
