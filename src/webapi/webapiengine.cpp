#include "webapi/webapiengine.h"

#include "application/version.h"
#include "kelvoassert.h"

#include <QByteArray>
#include <QRegularExpression>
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

QString SelectForDevEnvironment(const QString& variableName, const QString& defaultValue,
                                QList<QPair<QString, QString>> table)
{
  Q_UNUSED(variableName);
  // A null name is searched as the empty text, so only patterns that match the empty
  // text match it.
  const QString subject = GetDevEnvironment();
  QString result;
  for (const auto& pair : table) {
    const QRegularExpression expression(pair.first);
    if (!expression.isValid())
      continue;
    if (expression.match(subject).hasMatch()) {
      result = pair.second;
      break;
    }
  }
  if (result.isEmpty())
    result = defaultValue;
  return result;
}
