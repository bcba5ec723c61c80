// The status-bar label of an editor window that tells whether forward and back
// annotation links its drawing with a partner drawing.
#pragma once

#include <QIcon>
#include <QLabel>

class cAnnotationIndicator : public QLabel {
  Q_OBJECT
public:
  enum eAnnotationState : int {
    asNotAvailable = 0,
    asActive = 1,
    asNotPossible = 2,
    asNotActive = 3,
    asSevered = 4,
  };

  explicit cAnnotationIndicator(QWidget* parent = nullptr);

  // 1 active, 2 not possible, 3 not active, 4 severed; any other value: not
  // available. The tool tip says which.
  void SetState(int state);
  int GetState() const { return state; }
  QIcon::Mode GetIconMode() const { return mode; }

private:
  int state = 0;
  QIcon::Mode mode = QIcon::Disabled;
};
