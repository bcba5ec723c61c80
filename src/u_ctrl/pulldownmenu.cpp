#include "u_ctrl/pulldownmenu.h"

#include "editor/editorwindow.h"
#include "kelvoassert.h"

#include <QAction>

cPulldownMenu::cPulldownMenu(cEditorWindow* window, int editorBits) : QObject(window), editorBits(editorBits) {}

cCommandTextMenu::cCommandTextMenu(const QString& prefix, cEditorWindow* window, int editorBits)
  : cToolBar(TR("Command texts"), prefix + QStringLiteral("CommandTextMenu"), window)
{
  Q_UNUSED(editorBits);
  if (window)
    connect(this, &cCommandTextMenu::Command, window, &cEditorWindow::slotCommand);
}

void cCommandTextMenu::SetTexts(const QStringList& texts)
{
  clear();
  for (const QString& text : texts) {
    QAction* action = addAction(text);
    connect(action, &QAction::triggered, this, [this, text] { emit Command(text); });
  }
}

QStringList cCommandTextMenu::GetTexts() const
{
  QStringList texts;
  for (const QAction* action : actions())
    texts << action->text();
  return texts;
}
