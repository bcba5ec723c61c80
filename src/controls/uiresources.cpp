#include "controls/uiresources.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace UiResourcesState {
QString ReadResourceText(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  QByteArray data = file.readAll();
  const int end = data.indexOf('\0');
  if (end >= 0)
    data.truncate(end);
  return QString::fromUtf8(data);
}
}  // namespace UiResourcesState

cUiResourcesTools& cUiResourcesTools::Instance()
{
  static cUiResourcesTools* instance = new cUiResourcesTools;
  return *instance;
}

cUiResourcesTools::cUiResourcesTools() = default;

cUiResourcesTools::~cUiResourcesTools() = default;

const QFont* cUiResourcesTools::GetCamFont()
{
  if (!camFont) {
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/cam/fonts/Arimo-Regular.ttf"));
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    camFont = std::make_unique<QFont>(families.isEmpty() ? QStringLiteral("Arial") : families.first());
  }
  return camFont.get();
}

QString cUiResourcesTools::GetHtmlStyleSheet()
{
  return UiResourcesState::ReadResourceText(QStringLiteral(":/qss/hig_html.css"));
}

QString cUiResourcesTools::GetApplicationStyleSheet() const
{
  return UiResourcesState::ReadResourceText(QStringLiteral(":/qss/kelvo.qss"));
}

QString cUiResourcesTools::GetPlatformStyleSheet() const
{
  return UiResourcesState::ReadResourceText(QStringLiteral(":/qss/kelvo_linux.qss"));
}

void ApplyApplicationStyleSheet(QApplication* application)
{
  if (!application)
    return;
  const cUiResourcesTools& resources = cUiResourcesTools::Instance();
  application->setStyleSheet(resources.GetApplicationStyleSheet() + resources.GetPlatformStyleSheet());
}
