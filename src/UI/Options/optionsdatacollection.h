// The user's data-collection choices, which belong to the online account: shown once
// they arrived from the web service, and saved back to it; the dialog closes only when
// the service confirmed them.
#pragma once

#include "dialogs/u_dialog.h"
#include "webapi/webuserconfiguration.h"

#include <QLabel>
#include <QStringList>

class QCheckBox;

// A label that tells of every mouse-button release it receives.
class ClickableLabel : public QLabel {
  Q_OBJECT
public:
  ClickableLabel(const QString& text, QWidget* parent = nullptr);

signals:
  void clicked();

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class OptionsDataCollection : public cDialog {
  Q_OBJECT
public:
  explicit OptionsDataCollection(QWidget* parent);

  QCheckBox* GetDesktopAnalyticsBox() const { return desktopBox; }
  QCheckBox* GetGoogleAnalyticsBox() const { return googleBox; }
  QCheckBox* GetCommunicationBox() const { return communicationBox; }
  ClickableLabel* GetDesktopAnalyticsTitle() const { return desktopTitle; }
  ClickableLabel* GetGoogleAnalyticsTitle() const { return googleTitle; }
  QLabel* GetStatusLabel() const { return status; }
  cWebUserConfiguration& GetConfiguration() { return configuration; }

  void OnChoicesLoaded(const QStringList& errors);
  void OnChoicesSaved(const QStringList& errors);

public slots:
  void accept() override;

private:
  QLabel* AddTextLabel(const QString& text);
  void SetChoicesEnabled(bool on);

  cWebUserConfiguration configuration;
  QCheckBox* desktopBox = nullptr;
  QCheckBox* googleBox = nullptr;
  QCheckBox* communicationBox = nullptr;
  ClickableLabel* desktopTitle = nullptr;
  ClickableLabel* googleTitle = nullptr;
  QLabel* status = nullptr;
  bool choicesArrived = false;
};

// The web pages the dialog's texts link to, settings of the build.
QString DataCollectionPageUrl(const char* page);
