#include "webapi/webapiengine.h"

#include "application/version.h"
#include "kelvoassert.h"

#include <QByteArray>
#include <QTextBrowser>
#include <QWidget>
#include <QtGlobal>

QWidget* cWebAPIEngine::CreateAboutPage(QWidget* parent) const
{
  auto* page = new QTextBrowser(parent);
  page->setWindowTitle(TR("About KELVO"));
  page->setOpenExternalLinks(true);
  page->setHtml(QStringLiteral("<h2>KELVO</h2><p>%1</p><p>%2</p>")
                    .arg(GetProgramBanner().toHtmlEscaped(), TR("Version %1").arg(GetVersionString()).toHtmlEscaped()));
  return page;
}

QString GetDevEnvironment()
{
  static const char* const known[] = {"ALPHA",   "ALPHA_WITH_LOCAL_EDITORS", "BETA",    "BETA_WITH_LOCAL_EDITORS",
                                      "STAGING", "LOCAL",                    "OFFLINE", "PRODBACKEND"};
  const QByteArray value = qgetenv("KELVODEVENVIRONMENT");
  for (const char* name : known)
    if (value == name)
      return QString::fromLatin1(value);
  return QString();
}
