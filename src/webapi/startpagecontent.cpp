#include "webapi/startpagecontent.h"

#include "kelvoassert.h"
#include "u_ctrl/textbrowser.h"

cStartPageContent* cStartPageContent::Instance()
{
  static cStartPageContent* content = new cStartPageContent;
  return content;
}

QWidget* cStartPageContent::GetView()
{
  if (!view) {
    view = new cTextBrowser;
    view->setObjectName(QStringLiteral("StartPage"));
    view->setOpenExternalLinks(true);
    view->setHtml(TR("<h2>Welcome to Kelvo</h2>\n<p>Choose a library, a design or a project in the tree on the "
                     "left to see its description and preview here.</p>\n<p>File &gt; New starts a new design; "
                     "Help &gt; Control Panel explains this window.</p>"));
  }
  return view;
}

void cStartPageContent::AnnounceUpdate(const QString& version, const QString& url, const QString& text)
{
  emit KelvoUpdateAvailable(version, url, text);
}
