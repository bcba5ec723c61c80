// The sync window's main page: what the board is linked to, when it was last pulled
// and pushed, the two badges that say whether a push or a pull is needed, and the
// buttons that lead on. Every refresh recomputes its texts from the sync model.
#pragma once

#include <QWidget>

#include <exception>

class QLabel;
class QPushButton;
class oHalcynSyncModel;

class cMainPageWidget : public QWidget
{
  Q_OBJECT
public:
  cMainPageWidget(oHalcynSyncModel* model, QWidget* parent);

  // Sets both badges for the given states; a state above 5 leaves its badge as it was.
  void ShowSyncStates(int pushState, int pullState);
  void UpdateSyncStates();

private slots:
  void ButtonEditSourceClicked();
  void ButtonViewOnWebClicked();
  void ButtonPushToHalcynClicked();
  void ButtonPullFromHalcynClicked();
  void SyncLineageUpdated();
  void LastPushedToHalcynUpdated();
  void LastPulledFromHalcynUpdated();
  void SyncLineageError(std::exception_ptr eptr);

private:
  void RemoveLinkAfterError(const QString& message, bool toEditSource);

  oHalcynSyncModel* model;
  QLabel* sourceStateLabel;
  QLabel* sourceDetailLabel;
  QLabel* pullHintLabel;
  QLabel* pullDetailLabel;
  QLabel* pushHintLabel;
  QLabel* pushDetailLabel;
  QPushButton* editSourceButton;
  QPushButton* viewOnWebButton;
  QPushButton* pullButton;
  QPushButton* pushButton;
  QPushButton* closeButton;
};
