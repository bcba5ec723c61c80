/*
 * Turns a state number into an icon mode and a tooltip and redraws the label from the one icon
 * loaded in the constructor.
 */
#include "u_ctrl/annotationindicator.h"

#include "controls/iconset.h"
#include "kelvoassert.h"
#include "u_ctrl/toolbar.h"

#include <QPixmap>
#include <QString>

cAnnotationIndicator::cAnnotationIndicator(QWidget* parent)
  : QLabel(parent), icon(GetSvgIcon(QStringLiteral("Annotation")))
{
  setObjectName(QStringLiteral("AnnotationIndicator"));
  hide();
}

void cAnnotationIndicator::SetState(int State)
{
  // The raw number is kept: after SetState(7) GetState() returns 7, though the picture is that of
  // 0.
  state = State;
  QString tip;
  switch (State) {
  case asActive:
    mode = QIcon::Active;
    tip = TR("f/b annotation is active");
    break;
  case asNotPossible:
    mode = QIcon::Normal;
    tip = TR("f/b annotation is not possible");
    break;
  case asNotActive:
    // This mode is shared with the severed state, so the tooltip alone tells the two apart.
    mode = QIcon::Selected;
    tip = TR("f/b annotation is not active");
    break;
  case asSevered:
    mode = QIcon::Selected;
    tip = TR("f/b annotation has been severed");
    break;
  default:
    // The icon set has no greyed picture of its own; the toolkit greys the normal one.
    mode = QIcon::Disabled;
    tip = TR("f/b annotation is not available");
    break;
  }
  setToolTip(tip);
  const int size = cToolBar::GetSharedIconSize();
  setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(size, size, mode));
  show();
}
