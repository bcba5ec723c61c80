// The CAM processor window on a board: the board it works on and the CAM job taken
// from the CAM folders. Only one exists at a time; opening it again makes a new one.
#pragma once

#include <QMainWindow>
#include <QString>

class QLabel;

class CAMExportWidget : public QMainWindow
{
  Q_OBJECT
public:
  explicit CAMExportWidget(QWidget* parent = nullptr);

  // The board's file and its folder, which the job's outputs are written beside.
  void SetBoard(const QString& boardFile);
  QString GetBoardFile() const { return boardFile; }
  // The first job (".cam") of the folders, separated by ";", else the built-in empty
  // job.
  void LoadJobFromFolders(const QString& folders);
  QString GetJobFile() const { return jobFile; }

private:
  QString boardFile;
  QString jobFile;
  QLabel* boardLabel = nullptr;
  QLabel* jobLabel = nullptr;
};

