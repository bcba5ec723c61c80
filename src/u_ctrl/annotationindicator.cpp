#include "u_ctrl/annotationindicator.h"

#include "kelvoassert.h"

#include <QPalette>

cAnnotationIndicator::cAnnotationIndicator(QWidget* parent) : QLabel(parent)
{
  setObjectName(QStringLiteral("AnnotationIndicator"));
  setText(QStringLiteral("F/B"));
  SetState(0);
}

void cAnnotationIndicator::SetState(int newState)
{
  state = newState;
  QString tip;
  switch (newState) {
  case 1:
    mode = QIcon::Active;
    tip = TR("f/b annotation is active");
    break;
  case 2:
    mode = QIcon::Normal;
    tip = TR("f/b annotation is not possible");
    break;
  case 3:
    mode = QIcon::Selected;
    tip = TR("f/b annotation is not active");
    break;
  case 4:
    mode = QIcon::Selected;
    tip = TR("f/b annotation has been severed");
    break;
  default:
    mode = QIcon::Disabled;
    tip = TR("f/b annotation is not available");
    break;
  }
  setToolTip(tip);
  setEnabled(mode != QIcon::Disabled);
  // Selected states stand out from the plain ones.
  setForegroundRole(mode == QIcon::Selected ? QPalette::Highlight : QPalette::WindowText);
  show();
}
