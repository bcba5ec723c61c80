// The indicators of an editor window's status bar: whether the drawing was modified,
// whether its library is managed, and, in the board editor, whether an autorouter
// job has left results to evaluate.
#pragma once

#include <QIcon>
#include <QLabel>
#include <QString>

class QMouseEvent;
class QTimerEvent;
class cBoardEditorWindow;

// An icon that is shown plainly while the state is on and greyed while it is off,
// with a tooltip for each state. Visible from the start, off.
class cStatusIndicator : public QLabel {
  Q_OBJECT
public:
  cStatusIndicator(const QIcon& icon, const QString& offText, const QString& onText, QWidget* parent = nullptr);

  bool GetState() const { return state; }

public slots:
  void SetState(bool State);

private:
  QIcon icon;
  QString offText;
  QString onText;
  bool state = false;
};

// The managed-library state of the window's library. Hidden until the first state.
class cManagedIndicator : public QLabel {
  Q_OBJECT
public:
  enum eManagedState : int {
    msNotManaged = 0,
    msManaged = 1,
    msManagedDraft = 2,
  };

  explicit cManagedIndicator(QWidget* parent = nullptr);

  int GetState() const { return state; }

public slots:
  // 1 managed, 2 managed with local changes; any other value: not managed, which
  // shows no image but keeps its tooltip.
  void SetState(int State);

private:
  QIcon icon;
  int state = 0;
};

// Shown while it is enabled and the board's folder holds job files of the board's
// autorouter jobs; the folder is looked at once a second. A click offers to evaluate
// the job or to end it, which deletes its files.
class cAutorouterIndicator : public QLabel {
  Q_OBJECT
public:
  cAutorouterIndicator(cBoardEditorWindow* window, const QString& text);
  ~cAutorouterIndicator() override;

  bool IsEnabledForJobs() const { return enabled; }
  int GetTimerId() const { return timerId; }

public slots:
  // Visibility follows on the next tick.
  void SetState(bool State);

protected:
  void timerEvent(QTimerEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  // The board's file name with its folder; empty while the window holds no drawing.
  QString BoardFileName() const;

  QIcon icon;
  QString text;
  cBoardEditorWindow* window;
  bool enabled = false;
  int timerId = 0;
};
