#include "u_ctrl/statusindicators.h"

#include "editor/editorwindow.h"
#include "kelvoassert.h"

#include <QPixmap>

cStatusIndicator::cStatusIndicator(const QIcon& icon, const QString& unmodifiedText, const QString& modifiedText,
                                   QWidget* parent)
  : QLabel(parent), icon(icon), unmodifiedText(unmodifiedText), modifiedText(modifiedText)
{
  setObjectName(QStringLiteral("StatusIndicator"));
  modified = true;
  SetModified(false);
}

void cStatusIndicator::SetModified(bool on)
{
  if (on == modified)
    return;
  modified = on;
  setToolTip(on ? modifiedText : unmodifiedText);
  if (icon.isNull())
    setText(on ? QStringLiteral("*") : QStringLiteral(" "));
  else
    setPixmap(icon.pixmap(16, 16, on ? QIcon::Normal : QIcon::Disabled));
}

cManagedIndicator::cManagedIndicator(QWidget* parent) : QLabel(parent)
{
  setObjectName(QStringLiteral("ManagedIndicator"));
  SetState(0);
}

void cManagedIndicator::SetState(int newState)
{
  state = newState;
  setVisible(state != 0);
  setText(state == 0 ? QString() : QStringLiteral("M"));
}

cAutorouterIndicator::cAutorouterIndicator(cEditorWindow* window, const QString& text)
  : QLabel(window), text(text)
{
  setObjectName(QStringLiteral("AutorouterIndicator"));
  SetState(0);
}

void cAutorouterIndicator::SetState(int newState)
{
  state = newState;
  setToolTip(text);
  setText(state == 1 ? QString() : QStringLiteral("A"));
}
