/*
 * Shows the program's about page in a fixed-size modal dialog without buttons. The constructor
 * chooses between a web view and a plain text page, and both then go through the same layout code.
 * Run reports the opening and executes the dialog, while the event filter handles Escape.
 */
#include "editor/aboutkelvodialog.h"

#include "kelvoassert.h"
#include "webapi/googleanalytics.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"

#include "application/version.h"

#include <QEvent>
#include <QTextBrowser>
#include <QWebEngineView>
#include <QKeyEvent>
#include <QLayout>
#include <QVBoxLayout>

cAboutKelvoDialog::cAboutKelvoDialog(QWidget* parent)
    : cDialog(parent, TR("About KELVO"), DialogNoButtons, true)
{
  // Where the web engine cannot run the page's facts are shown as text.
  if (CanShowWebPages()) {
    page = cWebAPI::Instance().GetEngine()->CreateAboutView();
    page->setParent(this);
  } else {
    auto* text = new QTextBrowser(this);
    text->setWindowTitle(TR("About Kelvo"));
    text->setOpenExternalLinks(true);
    text->setHtml(QStringLiteral("<h2>Kelvo</h2><p>%1</p><p>%2</p>")
                      .arg(GetProgramBanner().toHtmlEscaped(),
                           TR("Version %1").arg(GetVersionString()).toHtmlEscaped()));
    page = text;
  }
  GetContentLayout()->addWidget(page);
  // With all margins and the spacing at zero, the page reaches the edges of the window.
  GetContentLayout()->setContentsMargins(0, 0, 0, 0);
  layout()->setContentsMargins(0, 0, 0, 0);
  layout()->setSpacing(0);
  setFixedSize(800, 400);
  // The dialog filters its own events, so eventFilter sees a key release before the dialog's
  // normal handling does.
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
  // The type is tested before the cast, which is valid for key events only. The event still goes
  // on to the base filter after close().
  if (watched == this && event->type() == QEvent::KeyRelease &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    close();
  return cDialog::eventFilter(watched, event);
}
