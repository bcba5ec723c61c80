#include "editor/alertdisplay.h"

cAlertDisplay::cAlertDisplay(QWidget* parent) : QLabel(parent)
{
  setObjectName(QStringLiteral("AlertDisplay"));
  hide();
}

void cAlertDisplay::SetText(const QString& text)
{
  setText(text);
}
