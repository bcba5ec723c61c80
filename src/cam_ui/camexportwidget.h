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
  // The first job (".cam") of the CAM folders, else the built-in empty job.
  void LoadJobFromCamFolders();
  QString GetJobFile() const { return jobFile; }

private:
  QString boardFile;
  QString jobFile;
  QLabel* boardLabel = nullptr;
  QLabel* jobLabel = nullptr;
};

// Replaces the CAM processor window by a new one on the board, loads the job and shows
// it; the window answered is the one shown.
CAMExportWidget* OpenCamProcessorWindow(const QString& boardFile);
// The window shown last, or null once it was closed.
CAMExportWidget* GetCamProcessorWindow();
