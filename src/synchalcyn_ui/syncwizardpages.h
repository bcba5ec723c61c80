// The first pages of the sync window's link wizard: the intro that tells what a link with
// the MCAD product offers, and the choice between linking with an existing MCAD design
// and making a new one. Neither reads the sync model.
#pragma once

#include <QWidget>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QShowEvent;
class cSyncHalcynWindow;

class cWizardIntroWidget : public QWidget
{
  Q_OBJECT
public:
  explicit cWizardIntroWidget(cSyncHalcynWindow* window);

  QLabel* GetPictureLabel() const { return picture; }
  QPushButton* GetNextButton() const { return nextButton; }
  QPushButton* GetCancelButton() const { return cancelButton; }
  QSize minimumSizeHint() const override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  QLabel* picture;
  QPushButton* cancelButton;
  QPushButton* nextButton;
};

class cWizardChooseTypeWidget : public QWidget
{
  Q_OBJECT
public:
  explicit cWizardChooseTypeWidget(cSyncHalcynWindow* window);

  QRadioButton* GetLinkButton() const { return linkButton; }
  QRadioButton* GetCreateButton() const { return createButton; }
  QButtonGroup* GetGroup() const { return group; }
  QPushButton* GetNextButton() const { return nextButton; }
  QPushButton* GetCancelButton() const { return cancelButton; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  QRadioButton* linkButton;
  QRadioButton* createButton;
  QButtonGroup* group;
  QPushButton* cancelButton;
  QPushButton* nextButton;
};
