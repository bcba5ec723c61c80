// The status-bar icon of an editor window that tells whether forward and back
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

  // Hidden until the first state arrives.
  explicit cAnnotationIndicator(QWidget* parent = nullptr);

  int GetState() const { return state; }
  // The mode of the icon whose picture is shown.
  QIcon::Mode GetIconMode() const { return mode; }

public slots:
  // 1 active, 2 not possible, 3 not active, 4 severed; any other value looks like 0,
  // not available (the greyed picture). The tooltip says which; the indicator is shown
  // from now on.
  void SetState(int State);

private:
  QIcon icon;
  int state = 0;
  QIcon::Mode mode = QIcon::Disabled;
};
