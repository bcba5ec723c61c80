#include "editor/aboutkelvodialog.h"

#include "kelvoassert.h"
#include "webapi/googleanalytics.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QVBoxLayout>

cAboutKelvoDialog::cAboutKelvoDialog(QWidget* parent)
    : cDialog(parent, TR("About KELVO"), DialogNoButtons, true),
      page(cWebAPI::Instance().GetEngine()->CreateAboutPage(this))
{
  GetContentLayout()->addWidget(page);
  GetContentLayout()->setContentsMargins(0, 0, 0, 0);
  layout()->setContentsMargins(0, 0, 0, 0);
  layout()->setSpacing(0);
  setFixedSize(800, 400);
  installEventFilter(this);
}

bool cAboutKelvoDialog::Run()
{
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("controlpanel"), QStringLiteral("click"),
                                        QStringLiteral("about-kelvo"), 0);
  return Execute();
}

bool cAboutKelvoDialog::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == this && event->type() == QEvent::KeyRelease &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    close();
  return cDialog::eventFilter(watched, event);
}
