#include "library/packageweb.h"

#include "kelvoassert.h"

#include <QGuiApplication>
#include <QLabel>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

cMenuPackageWeb::cMenuPackageWeb(QWidget* parent, const QString& title, const QUrl& address, int flags)
    : cDialog(parent, title, flags), address(address)
{
  SetDialogName(QStringLiteral("PackageWeb"), QSize(1000, 700));
  // The web engine needs a window system; without one the page's address is shown.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toString().toHtmlEscaped()), this);
    link->setOpenExternalLinks(true);
    link->setWordWrap(true);
    GetContentLayout()->addWidget(link);
  } else {
    auto* view = new QWebEngineView(this);
    view->load(address);
    GetContentLayout()->addWidget(view, 1);
  }
}

void cMenuPackageWeb::AssetSelected(const QString& asset)
{
  selectedAsset = asset;
  accept();
}

void cMenuPackageWeb::ReplaceWithPackage(const QString& package)
{
  replacement = package;
  accept();
}

void cMenuPackageWeb::OpenPackageFromWeb(const QString& first, const QString& second)
{
  openedFirst = first;
  openedSecond = second;
  accept();
}

void cMenuPackageWeb::EnableSave(bool on)
{
  saveEnabled = on;
}
