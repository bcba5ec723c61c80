// The window of the link with the mechanical CAD product: the sync window for a board's
// link state, a modal dialog around the board's sync model. The publish window for a
// board's team space is in publishwindow.h.
#pragma once

#include "dialogs/u_dialog.h"

#include <QPointer>

#include <exception>

class QCloseEvent;
class QKeyEvent;
class QNetworkReply;
class QWidget;
class cAvailabilityWidget;
class cEditSourceWidget;
class cWizardChooseKilnorLocationWidget;
class cWizardChoosePcbFeatureWidget;
class cPullFromHalcynWidget;
class cPushToHalcynWidget;
class cKilnorNode;
class cStackedLayout;
class oHalcynSyncModel;

// The modal window in which a board is linked with an MCAD design, pushed and pulled.
// Its fourteen pages sit at fixed indices of one stack sized to the page on show;
// the web service's health decides the first page.
class cSyncHalcynWindow : public cDialog
{
  Q_OBJECT
public:
  enum eSyncPage {
    spMainPage,
    spEditSourcePage,
    spPushToHalcynPage,
    spPushInitProgressPage,
    spPushProgressPage,
    spPullFromHalcynPage,
    spPullProgressPage,
    spWizardIntroPage,
    spWizardCheckKilnorHubsPage,
    spWizardInstallHalcynPage,
    spWizardChooseTypePage,
    spWizardPcbFeaturePage,
    spWizardChooseKilnorLocationPage,
    spAvailabilityPage,
    spPageCount
  };

  cSyncHalcynWindow(oHalcynSyncModel* model, QWidget* parent);
  ~cSyncHalcynWindow() override;
  oHalcynSyncModel* GetModel() const { return model; }
  cKilnorNode* GetPushTarget() const;

  QWidget* GetPage(int index) const;
  int GetCurrentPageIndex() const;
  cStackedLayout* GetStackedLayout() const { return stack; }
  bool IsMainPageCurrent() const { return GetCurrentPageIndex() == spMainPage; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

public slots:
  void ShowMainPage();
  void ShowEditSourcePage();
  void ShowPushPage(cKilnorNode* target, bool keepTarget);
  void ShowPushInitProgressPage();
  void ShowPushProgressPage();
  void ShowPullPage();
  void ShowPullProgressPage();
  void StartWizard();
  void ShowWizardIntroPage();
  void ShowWizardCheckHubsPage();
  void ShowWizardInstallPage();
  void ShowWizardChooseTypePage();
  void ShowWizardPcbFeaturePage();
  void ShowWizardChooseLocationPage();
  void ShowAvailabilityPage();
  // The message for a failed request to the cloud platform.
  void ShowCloudError(std::exception_ptr eptr);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void AddPage(QWidget* page, int index, const char* identifier);
  void HealthReplied(QNetworkReply* reply);
  void SetPage(int index);
  bool IsBusyPageCurrent() const;

  oHalcynSyncModel* model;
  cStackedLayout* stack = nullptr;
  cAvailabilityWidget* availabilityPage = nullptr;
  cPullFromHalcynWidget* pullPage = nullptr;
  cPushToHalcynWidget* pushPage = nullptr;
  cEditSourceWidget* editSourcePage = nullptr;
  cWizardChoosePcbFeatureWidget* pcbFeaturePage = nullptr;
  cWizardChooseKilnorLocationWidget* locationPage = nullptr;
  QPointer<cKilnorNode> pushTarget;
  QPointer<QNetworkReply> healthReply;
};
