// Pages of the sync window that need no sync model: the availability page shown while
// the MCAD web service is asked about its health and the hub check that starts linking.
// Also what all the window's pages share: their usage events, titles and busy sections.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QShowEvent;
class QVBoxLayout;
class cKilnorRoot;

// A usage event of the sync window, by its label.
void SendSyncWindowEvent(const QString& label);
// A page's title label, which the style sheet finds by its name.
QLabel* NewSyncPageTitle(const QString& text, QWidget* page);
// A label the application's style sheet finds by the object name.
QLabel* NewNamedLabel(const QString& text, const char* objectName, QWidget* parent);
// The page's layout with the title, a stretch, the caption over a busy bar and a
// stretch; the caller adds what follows.
QVBoxLayout* NewSyncBusyLayout(QWidget* page, const QString& title, const QString& caption);
// The row at a page's foot: one button on the left, one on the right.
QHBoxLayout* NewSyncButtonRow(QPushButton* left, QPushButton* right);

class cAvailabilityWidget : public QWidget
{
  Q_OBJECT
public:
  enum eState { Available, ServiceUnreachable, NotYetAvailable, Unavailable };

  explicit cAvailabilityWidget(QWidget* parent);
  void SetState(eState state);

private:
  QLabel* titleLabel;
  QLabel* textLabel;
};

// The hub check page's widgets, made in code as a form would make them.
struct cWizardCheckKilnorHubsForm {
  QVBoxLayout* verticalLayout = nullptr;
  QLabel* labelTitle = nullptr;
  QLabel* labelStatus = nullptr;
  QProgressBar* progressBar = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QPushButton* pushButtonCancel = nullptr;

  void setupUi(QWidget* page);
  void retranslateUi(QWidget* page);
};

class cWizardCheckKilnorHubsWidget : public QWidget
{
  Q_OBJECT
public:
  explicit cWizardCheckKilnorHubsWidget(QWidget* parent);
  ~cWizardCheckKilnorHubsWidget() override;

  cKilnorRoot* GetRoot() const { return root.get(); }

protected:
  void showEvent(QShowEvent* event) override;

private slots:
  void OnHubsLoaded();

private:
  std::unique_ptr<cKilnorRoot> root;
  std::unique_ptr<cWizardCheckKilnorHubsForm> ui;
};
