// The modal window in which a board's files, its schematic and on request the output of
// a CAM job are published into a folder of a cloud team space. Its five pages sit at
// fixed indices of one stack; the web service's health decides whether the main page,
// the page of a publish still running, or only the reason for refusing shows.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QNetworkReply;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class cChooseLocationWidget;
class cKilnorNode;
class cPublishHalcynWindow;
class cPublishMainPageWidget;
class oHalcynTeamModel;

// Tells whether publishing can be used; shown first while the service is asked.
class cAvailabilityStatusWidget : public QWidget
{
  Q_OBJECT
public:
  enum eStatus { StatusAvailable = 0, StatusUnreachable = 3, StatusNotYetAvailable = 4, StatusUnavailable = 5 };

  explicit cAvailabilityStatusWidget(QWidget* parent);
  // Codes other than those of eStatus leave both texts as they are.
  void SetStatus(int code);

private:
  QLabel* titleLabel;
  QLabel* messageLabel;
};

// The version description and the button that starts the publish into the target.
class cPublishToHalcynWidget : public QWidget
{
  Q_OBJECT
public:
  cPublishToHalcynWidget(oHalcynTeamModel* model, cPublishHalcynWindow* window);

  void ClearDescription();
  void SetTarget(cKilnorNode* node);
  cKilnorNode* GetTarget() const;
  QString GetDescription() const;

public slots:
  void ButtonViewOnWebClicked();

private slots:
  void ButtonPublishClicked();

private:
  oHalcynTeamModel* publishModel;
  // Cloud nodes belong to the location page's tree, which may drop them.
  QPointer<cKilnorNode> target;
  QPlainTextEdit* description;
  QPushButton* publishButton;
  cPublishHalcynWindow* owner;
};

// Shown while the publish model uploads and follows the job.
class cPublishProgressWidget : public QWidget
{
  Q_OBJECT
public:
  explicit cPublishProgressWidget(QWidget* parent);
};

class cPublishHalcynWindow : public QDialog
{
  Q_OBJECT
public:
  enum ePublishPage { ppMainPage, ppLocationPage, ppPublishPage, ppProgressPage, ppStatusPage, ppPageCount };

  explicit cPublishHalcynWindow(oHalcynTeamModel* model);
  ~cPublishHalcynWindow() override;

  oHalcynTeamModel* GetModel() const { return publishModel; }
  QWidget* GetPage(int index) const;
  int GetCurrentPageIndex() const;
  cPublishMainPageWidget* GetMainPage() const { return mainPage; }
  cPublishToHalcynWidget* GetPublishPage() const { return publishPage; }

  bool IsPublishing() const { return GetCurrentPageIndex() == ppProgressPage; }
  // The board or its CAM archive, or the partner schematic, is in the cloud.
  bool HasPublishedFiles() const;

  // Opens the item (none: the hub) in the browser; an empty hub is refused with a
  // message, since the address cannot be made without it.
  static void OpenOnWeb(const QString& hubId, const QString& itemId);
  // Saves the drawing that holds the publish record, then its partner.
  static void SaveDrawings(oHalcynTeamModel* model);
  cChooseLocationWidget* GetLocationPage() const { return locationPage; }

public slots:
  void ShowMainPage();
  void ShowProgressPage();
  void ShowPublishPage(cKilnorNode* target, bool keepDescription);
  void NextFromMainPage();
  void EditLocation();
  void BackFromPublishPage();
  // Runs the publish of the publish page; a second one while the first runs is ignored.
  void StartPublish();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  friend class cPublishToHalcynWidget;
  void HealthReplied(QNetworkReply* reply);
  void PublishFinished();
  void PublishFailed();
  void ShowLocationPage();
  void SetPage(int index);

  cPublishMainPageWidget* mainPage = nullptr;
  cChooseLocationWidget* locationPage = nullptr;
  cPublishToHalcynWidget* publishPage = nullptr;
  cPublishProgressWidget* progressPage = nullptr;
  QStackedLayout* stack = nullptr;
  cAvailabilityStatusWidget* statusPage = nullptr;
  oHalcynTeamModel* publishModel;
  int previousPage = ppMainPage;
  QPointer<QNetworkReply> healthReply;
};
