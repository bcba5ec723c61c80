// The sync window's pull pages: the pull page shows the linked version with its
// description and starts the pull; the pull progress page follows it until the model
// reports its end.
#pragma once

#include <QWidget>

#include <exception>

class QLabel;
class QPushButton;
class QTextBrowser;
class oHalcynSyncModel;

class cPullFromHalcynWidget : public QWidget
{
  Q_OBJECT
public:
  cPullFromHalcynWidget(oHalcynSyncModel* model, QWidget* parent);
  // Before the page shows: the lineage is asked for again.
  void Prepare();

private:
  void SyncLineageUpdated();
  void PullFromHalcynError(std::exception_ptr eptr);

  oHalcynSyncModel* model;
  QTextBrowser* descriptionBrowser;
  QLabel* versionLabel;
  QPushButton* pullButton;
};

class cPullProgressWidget : public QWidget
{
  Q_OBJECT
public:
  cPullProgressWidget(oHalcynSyncModel* model, QWidget* parent);

private:
  oHalcynSyncModel* model;
};
