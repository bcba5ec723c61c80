// The Plot page: the web view of the plot page and its bridge, made by the first plot
// of the dialog and given every later run's data.
#include "spice_simulation/sim_ui/simulatedialog.h"

#include "spice_simulation/sim_ui/simulationjs.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"

#include <QLayout>
#include <QUrl>
#include <QWebEngineSettings>
#include <QWebEngineView>

void cSimulateDialog::ShowPlot()
{
  if (runAnalysisType == QLatin1String("OP") || !netlistReady || !resultsRead)
    return;
  if (plotView && simulationJS) {
    simulationJS->SetSimData(plotDataJson);
    return;
  }
  if (!simulationJS) {
    simulationJS = new cSimulationJS(plotDataJson, this);
    simulationJS->setParent(this);
  } else {
    simulationJS->SetSimData(plotDataJson);
  }
  // Where the web engine cannot run (offscreen runs) it is never started: the bridge
  // holds the data and writes the labels, the page stays empty.
  if (!CanShowWebPages())
    return;
  cWebAPIEngine* engine = cWebAPI::Instance().GetEngine();
  // A page of the program's own resources needs no session cookie: the cookie domain is
  // empty. The view's profile is a private one in memory, so the page's saved result
  // sets go with the view.
  plotView = engine->CreateView(QUrl::fromUserInput(QStringLiteral("qrc:/sim_ui/simulation/index.html")), simulationJS,
                                QStringLiteral("KelvoSim"), nullptr, QLatin1String(""), QString());
  if (!plotView)
    return;
  plotView->settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
  if (!form.plotTab->layout())
    new QVBoxLayout(form.plotTab);
  form.plotTab->layout()->addWidget(plotView);
  plotView->show();
}
