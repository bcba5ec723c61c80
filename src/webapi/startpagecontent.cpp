#include "webapi/startpagecontent.h"

#include "application/kelvoapp.h"
#include "UI/ControlPanel/controlpanelapiinterface.h"
#include "files.h"
#include "kelvoassert.h"
#include "u_ctrl/textbrowser.h"
#include "webapi/endpoints.h"

#include <QHash>
#include <QUrl>
#include <QWebEngineView>

namespace StartPageDetail {

// One check an hour unless the environment asks for another period.
constexpr int DefaultPullPeriodMs = 3600000;

class cConfiguration : public cWebPageContent::iPageConfiguration {
public:
  explicit cConfiguration(cStartPageContent* content) : content(content) {}

  QString GetName() override { return QStringLiteral("start-page"); }
  int GetPullPeriod() override
  {
    return GetEnvironmentInt(QStringLiteral("KELVO_NEWS_SERVER_PULL_PERIOD_MS"), DefaultPullPeriodMs);
  }
  QUrl GetInfoUrl() override
  {
    QUrl url = GetServerUrl();
    url.setPath(QStringLiteral("/start-page.json"), QUrl::TolerantMode);
    return url;
  }
  QUrl GetServerUrl() override { return QUrl(GetNewsServerUrl(), QUrl::TolerantMode); }
  QDir GetBuiltInDirectory() override { return GetStartPageResourceDir(); }
  void RegisterObjects(QHash<QString, QObject*>& objects) override
  {
    auto* api = new cControlPanelAPIInterface(nullptr);
    // A hosting program decides itself about updates of the program.
    if (!Application::IsHostedMode())
      QObject::connect(api, &cControlPanelAPIInterface::UpdateAvailable, content,
                       &cStartPageContent::KelvoUpdateAvailable);
    objects.insert(QStringLiteral("KelvoApi"), api);
  }

private:
  cStartPageContent* content;
};

} // namespace StartPageDetail

QDir GetStartPageResourceDir()
{
  return QDir(QStringLiteral("qrc:///resources/web/start-page"));
}

cStartPageContent::cStartPageContent() : cWebPageContent(MakeConfiguration(this).release(), nullptr) {}

cStartPageContent* cStartPageContent::Instance()
{
  static cStartPageContent* content = new cStartPageContent;
  return content;
}

std::unique_ptr<cWebPageContent::iPageConfiguration> cStartPageContent::MakeConfiguration(cStartPageContent* content)
{
  return std::make_unique<StartPageDetail::cConfiguration>(content);
}

QWidget* cStartPageContent::GetView()
{
  if (view)
    return view;
  view = CreateView();
  if (view)
    return view;
  auto* local = new cTextBrowser;
  local->setObjectName(QStringLiteral("StartPage"));
  local->setOpenExternalLinks(true);
  local->setHtml(TR("<h2>Welcome to Kelvo</h2>\n<p>Choose a library, a design or a project in the tree on the "
                    "left to see its description and preview here.</p>\n<p>File &gt; New starts a new design; "
                    "Help &gt; Control Panel explains this window.</p>"));
  view = local;
  return view;
}
